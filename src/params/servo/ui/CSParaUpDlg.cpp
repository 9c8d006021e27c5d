/*
 * Fits the shared batch transfer dialog with its own control ids and label, and keeps a
 * program-wide flag at 1 from construction until the dialog closes or is destroyed.
 */
#include "params/servo/ui/CSParaUpDlg.h"

#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"

#include <QLabel>

namespace paramsui {

namespace {
constexpr BatchDialogSpec kSpec{1955, 1954, 1006, 1114, true};
}

CSParaUpDlg::CSParaUpDlg(std::shared_ptr<params::list::BatchJob> job, const QString& title, QWidget* parent)
    : BatchTransferDialog(std::move(job), title, kSpec, parent) {
  setObjectName(QStringLiteral("CSParaUpDlg"));
  const QStringList texts = langtext::PageTexts(QStringLiteral("SPARAUP"), 2);
  // A page with fewer than two texts falls back to the built-in wording.
  label()->setText(texts.size() > 1 ? texts[1]
                                    : langtext::Pick(QStringLiteral("上载进度："), QStringLiteral("Progress:")));
  g_ParamTransferDlgOpen = 1;
}

CSParaUpDlg::~CSParaUpDlg() { g_ParamTransferDlgOpen = 0; }

void CSParaUpDlg::Closing() { g_ParamTransferDlgOpen = 0; }

}  // namespace paramsui
