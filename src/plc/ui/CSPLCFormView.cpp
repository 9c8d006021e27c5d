#include "plc/ui/CSPLCFormView.h"

#include "comm/ui/CDlgDownLoad.h"
#include "controls/base/CButtonST.h"
#include "controls/base/FormKit.h"
#include "controls/DriveStarters.h"
#include "core/AppGlobals.h"
#include "core/Interlocks.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "plc/ui/CFacFramDlg01.h"
#include "plc/ui/CMenuEdit.h"
#include "plc/ui/FindReplaceDialog.h"
#include "plc/ui/PlcArt.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QTextCursor>
#include <QTextDocument>

using langtext::Pick;

namespace {

constexpr int kStripHeight = 32;
constexpr int kButtonSize = 30;
constexpr int kFactoryCommand = 1095;  // the button has no command of its own

// The editor's text of a model text: every line end one line feed.
QString ForEditor(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

}  // namespace

CSPLCFormView::CSPLCFormView(platform::Profile* profile, QWidget* parent)
    : QWidget(parent), chooser_(this), profile_(profile), page_(chooser_, profile),
      closeGuard_(new pageview::FrameCloseGuard(this, [this] { return settled_ || queryClose(); })) {
  setObjectName(QStringLiteral("CSPLCFormView"));
  setFont(kit::FormFont());
  kit::PaintWhite(this);

  struct ButtonSpec {
    int id;
    plcui::Glyph glyph;
    const char* zh;
    const char* en;
    int command;
    kit::ImagePlace place;
  };
  const ButtonSpec specs[] = {
      {1849, plcui::Glyph::Save, "保存", "Save", plc::kCmdSave, kit::ImagePlace::Left},
      {1850, plcui::Glyph::Import, "导入", "Import", plc::kCmdOpen, kit::ImagePlace::Left},
      {1851, plcui::Glyph::Export, "导出", "Export", plc::kCmdSaveAs, kit::ImagePlace::Above},
      {2141, plcui::Glyph::Compile, "编译", "Compile", plc::kCmdCompile, kit::ImagePlace::Left},
      {2140, plcui::Glyph::Decompile, "反编译", "Decompile", plc::kCmdDecompile, kit::ImagePlace::Left},
      {1852, plcui::Glyph::Download, "下载", "Download", plc::kCmdDownload, kit::ImagePlace::Left},
      {1095, plcui::Glyph::Factory, "出厂配置", "Factory configuration", kFactoryCommand, kit::ImagePlace::Above},
  };
  const uint8_t lang = g_LanguageType.load();
  QAbstractButton* starters[2] = {};  // Download, Factory configuration
  for (const ButtonSpec& s : specs) {
    const QImage picture = plcui::ButtonPicture(s.glyph);
    CButtonST* b = kit::MakeButton(this, s.id, QString(), picture, picture, s.place);
    b->setFixedSize(kButtonSize, kButtonSize);
    b->setFocusPolicy(Qt::NoFocus);
    const QString tip = Pick(QString::fromUtf8(s.zh), QString::fromUtf8(s.en));
    b->setAccessibleName(tip);
    if (lang == 0 || lang == 1) b->AttachTipText(tip);
    const int command = s.command;
    connect(b, &QAbstractButton::clicked, this, [this, command] {
      if (command == kFactoryCommand) {
        OnFactoryConfiguration();
      } else {
        OnCommand(command);
      }
    });
    buttons_.push_back(b);
    if (s.command == plc::kCmdDownload) starters[0] = b;
    if (s.command == kFactoryCommand) starters[1] = b;
  }
  // Download and Factory configuration start exchanges with the drive; the
  // page's own dialogs keep them disabled after their sequence has ended.
  refreshStarters_ =
      controls::DisableWhileDriveBusy(this, {starters[0], starters[1]}, [this] { return transfers_.open(); });

  editor_ = new CMenuEdit(this);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSize(font().pointSize() > 0 ? font().pointSize() + 1 : 10);
  editor_->setFont(mono);
  connect(editor_, &CMenuEdit::command, this, &CSPLCFormView::OnCommand);
  connect(editor_->document(), &QTextDocument::contentsChanged, this, [this] { settled_ = false; });
  // The end of a search: the find dialog waits disabled for the answer.
  page_.finder().setReporter([this](const msg::Bilingual& b) {
    if (find_) find_->setEnabled(false);
    msg::Say(g_LanguageType.load(), b);
    if (find_) find_->setEnabled(true);
  });
  ShowEditor();
  Layout();
  setFocusProxy(editor_);
  editor_->setFocus(Qt::OtherFocusReason);
}

CSPLCFormView::~CSPLCFormView() {
  delete closeGuard_;  // no close question while the page goes
  delete find_.data();
  // A Download still running is asked to stop and waited for, and so is the
  // factory dialog's. That dialog goes without its end's project save: what
  // it changed stays marked unsaved for the project's own question.
  transfers_.End();
  // A page that goes without its frame's close asks here, where it can no
  // longer stay.
  if (!settled_) {
    chooser_.SetParent(nullptr);
    TakeEditor();
    page_.QueryClose(false);
  }
  page_.Closed();
}

plcui::FindReplaceDialog* CSPLCFormView::findDialog() const { return find_.data(); }

void CSPLCFormView::Layout() {
  int x = 2;
  for (CButtonST* b : buttons_) {
    b->move(x, 1);
    x += kButtonSize + 4;
  }
  editor_->setGeometry(0, kStripHeight, width(), std::max(0, height() - kStripHeight - 2));
}

void CSPLCFormView::SetControlsEnabled(bool enabled) {
  for (CButtonST* b : buttons_) b->setEnabled(enabled);
  editor_->setEnabled(enabled);
  refreshStarters_();
}

bool CSPLCFormView::controlsEnabled() const { return editor_->isEnabled(); }

void CSPLCFormView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Layout();
}

void CSPLCFormView::TakeEditor() { page_.SetEditor(editor_->toPlainText(), editor_->document()->isModified()); }

void CSPLCFormView::ShowEditor() {
  if (page_.editorRevision() != shownRevision_) {
    shownRevision_ = page_.editorRevision();
    editor_->setPlainText(ForEditor(page_.editorText()));
  }
  editor_->document()->setModified(page_.editorModified());
  editor_->setReadOnly(page_.readOnly());
  QPalette pal = editor_->palette();
  pal.setColor(QPalette::Base, page_.readOnly() ? QColor(240, 240, 240) : QColor(Qt::white));
  editor_->setPalette(pal);
}

void CSPLCFormView::OnCommand(int command) {
  switch (command) {
    case plc::kCmdFind: OpenFind(false); return;
    case plc::kCmdReplace: OpenFind(true); return;
    case plc::kCmdClose:
      // The frame's close asks the close question.
      if (closeGuard_->Frame()) {
        if (auto* w = qobject_cast<QWidget*>(closeGuard_->Frame())) w->close();
      } else {
        close();
      }
      return;
    default: break;
  }
  TakeEditor();
  switch (command) {
    case plc::kCmdSave: page_.Save(); break;
    case plc::kCmdSaveAs: page_.SaveAs(); break;
    case plc::kCmdOpen: page_.Open(); break;
    case plc::kCmdCompile: page_.Compile(); break;
    case plc::kCmdDecompile: page_.Decompile(); break;
    case plc::kCmdUndo: page_.Undo(); break;
    case plc::kCmdDownload: {
      // The transfer is a sequence of exchanges with the drive, which the
      // long-transfer dialog takes once it starts; a click that came before
      // the greying does nothing.
      if (transfers_.RaiseOpen() || controls::DriveBusy(this)) break;
      if (page_.Download(runtime::TakeInterlocks())) {
        auto transfer = std::make_unique<CDlgDownLoad>(2);
        transfer->m_strCaption = Pick(QStringLiteral("参数下载"), QStringLiteral("Parameter Download"));
        transfer->Prepare();
        // The transfer runs on the long-transfer dialog's worker, the dialog
        // modeless so that the window's Stop stays reachable; the page's
        // controls wait disabled behind it (the dialog, a child window of
        // the page, stays enabled) until it closed.
        transfers_.Open(std::move(transfer));
      }
      break;
    }
    default: break;
  }
  ShowEditor();
}

void CSPLCFormView::OnFactoryConfiguration() {
  // The dialog's download is a sequence of exchanges with the drive, which
  // its long-transfer dialog takes once it starts; a click that came before
  // the greying does nothing.
  if (transfers_.RaiseOpen() || controls::DriveBusy(this)) return;
  TakeEditor();
  // Modeless, so that the window's Stop stays reachable while its download
  // runs; the page's controls wait disabled until it closed, then the
  // project is saved with what it chose.
  transfers_.Open(std::make_unique<CFacFramDlg01>(profile_, this), [this] {
    if (!transfers_.going()) page_.AfterFactoryConfiguration();
  });
}

void CSPLCFormView::OpenFind(bool replace) {
  TakeEditor();
  page_.BeginFind();
  if (find_) {
    find_->show();
    find_->raise();
    find_->activateWindow();
    return;
  }
  find_ = new plcui::FindReplaceDialog(replace, this);
  connect(find_, &plcui::FindReplaceDialog::findNext, this,
          [this] { OnFindRequest(static_cast<int>(plc::FindRequest::FindNext)); });
  connect(find_, &plcui::FindReplaceDialog::replaceOne, this,
          [this] { OnFindRequest(static_cast<int>(plc::FindRequest::Replace)); });
  connect(find_, &plcui::FindReplaceDialog::replaceAll, this,
          [this] { OnFindRequest(static_cast<int>(plc::FindRequest::ReplaceAll)); });
  find_->show();
}

void CSPLCFormView::OnFindRequest(int request) {
  if (!find_) return;
  auto kind = static_cast<plc::FindRequest>(request);
  // The listing is read-only: Replace only searches on, Replace All does nothing.
  if (editor_->isReadOnly()) {
    if (kind == plc::FindRequest::ReplaceAll) return;
    kind = plc::FindRequest::FindNext;
  }
  const QTextCursor c = editor_->textCursor();
  qsizetype start = c.selectionStart(), end = c.selectionEnd();
  if (kind == plc::FindRequest::ReplaceAll) {
    start = end = 0;
    editor_->moveCursor(QTextCursor::Start);
    editor_->ensureCursorVisible();
  }
  const QString replacement = find_->replaceText();
  const plc::FindResult r =
      page_.Find(kind, find_->findText(), replacement, find_->options(), editor_->toPlainText(), start, end);
  if (r.changed) {
    QTextCursor edit(editor_->document());
    if (kind == plc::FindRequest::Replace) {
      edit.setPosition(static_cast<int>(r.replacedAt));
      edit.setPosition(static_cast<int>(r.replacedAt + r.replacedLength), QTextCursor::KeepAnchor);
      edit.insertText(replacement);
    } else {
      edit.select(QTextCursor::Document);
      edit.insertText(page_.finder().text());
    }
  }
  QTextCursor selection(editor_->document());
  selection.setPosition(static_cast<int>(r.selStart));
  selection.setPosition(static_cast<int>(r.selEnd), QTextCursor::KeepAnchor);
  editor_->setTextCursor(selection);
  if (r.found) editor_->setFocus(Qt::OtherFocusReason);
  editor_->ensureCursorVisible();
}

bool CSPLCFormView::queryClose() {
  TakeEditor();
  const bool mayClose = page_.QueryClose(true);
  ShowEditor();
  if (mayClose) settled_ = true;
  return mayClose;
}

void CSPLCFormView::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

void CSPLCFormView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  closeGuard_->Follow();
}

