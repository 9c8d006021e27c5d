/*
 * Sets the global transfer flag in the constructor and clears it both on closing and on
 * destruction, so a dialog destroyed without being closed does not leave the flag at 1.
 */
#include "params/list/ui/CIParaUpDlg.h"

#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"

#include <QLabel>

namespace paramsui {

namespace {
constexpr BatchDialogSpec kSpec{1956, 1227, 1006, 1114, false};
}

CIParaUpDlg::CIParaUpDlg(std::shared_ptr<params::list::BatchJob> job, const QString& title, QWidget* parent)
    : BatchTransferDialog(std::move(job), title, kSpec, parent) {
  setObjectName(QStringLiteral("CIParaUpDlg"));
  label()->setText(langtext::Pick(QStringLiteral("进度:"), QStringLiteral("Progress:")));
  g_ParamTransferDlgOpen = 1;
}

CIParaUpDlg::~CIParaUpDlg() { g_ParamTransferDlgOpen = 0; }

void CIParaUpDlg::Closing() { g_ParamTransferDlgOpen = 0; }

}  // namespace paramsui
