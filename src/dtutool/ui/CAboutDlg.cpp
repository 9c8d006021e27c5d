/*
 * Builds a small fixed dialog in its constructor: a picture, three lines of text and an OK button
 * that closes it. The texts are chosen in the tool's language as the widgets are made, so a later
 * language change does not reach an open box.
 */
#include "dtutool/ui/CAboutDlg.h"

#include "controls/base/ButtonImages.h"
#include "controls/base/CButtonST.h"
#include "dtutool/core/DtuMessages.h"
#include "dtutool/ui/DtuPictures.h"

#include <QGridLayout>
#include <QLabel>

using dtu::text::Tr;

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CAboutDlg"));
  setWindowTitle(Tr(QStringLiteral("关于"), QStringLiteral("About")));
  kit::PaintWhite(this);
  // This and the other widgets have the dialog as parent, which deletes them with itself.
  auto* icon = new QLabel(this);
  // A button picture, on the key colour: shown without it, as a button shows it.
  icon->setPixmap(
      QPixmap::fromImage(buttonst::ApplyTransparencyKey(dtu::ui::ButtonPicture(dtu::ui::Picture::Connect, true))));
  auto* name = new QLabel(QStringLiteral("Tessfig V1.02"), this);
  auto* line1 = new QLabel(Tr(QStringLiteral("DTU配置软件，由 Tessfig 开发者编写。"),
                              QStringLiteral("DTU configuration tool, written by the Tessfig developers.")),
                           this);
  auto* line2 = new QLabel(Tr(QStringLiteral("版权所有 (C) Tessfig 开发者。保留所有权利。"),
                              QStringLiteral("Copyright (C) the Tessfig developers. All rights reserved.")),
                           this);
  auto* ok = dtu::ui::PictureButton(this, 1, Tr(QStringLiteral("确定"), QStringLiteral("OK")), dtu::ui::Picture::Ok);
  ok->setMinimumSize(72, 60);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* root = new QGridLayout(this);
  root->setContentsMargins(16, 16, 16, 12);
  // Spans the three text rows and stays at their top.
  root->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
  root->addWidget(name, 0, 1);
  root->addWidget(line1, 1, 1);
  root->addWidget(line2, 2, 1);
  // Spans both columns, so the button lines up with the dialog's right edge.
  root->addWidget(ok, 3, 0, 1, 2, Qt::AlignRight);
}
