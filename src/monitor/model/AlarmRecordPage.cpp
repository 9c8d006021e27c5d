#include "monitor/model/AlarmRecordPage.h"

#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/RuntimeFlags.h"
#include "monitor/model/MonitorLocks.h"
#include "platform/MessageService.h"
#include "platform/WorkerRunner.h"

namespace monitor {

AlarmRecordPage::AlarmRecordPage(uint8_t productLine, uint16_t model, QStringList captionRows,
                                 IRegisterReader& reader)
    : layout_(AlarmLayoutOf(productLine)),
      productLine_(productLine),
      model_(model),
      captionRows_(std::move(captionRows)),
      reader_(reader),
      job_(std::make_unique<platform::WorkerRunner>()) {}

AlarmRecordPage::~AlarmRecordPage() {
  Leave();
  job_->Abandon();
}

void AlarmRecordPage::Leave() {
  alive_ = false;
  changed_ = nullptr;
  job_->GiveUp();
}

bool AlarmRecordPage::reading() const { return job_->Running(); }

void AlarmRecordPage::WaitForRead() { job_->Join(); }

bool AlarmRecordPage::Read(const runtime::Interlocks& facts) {
  if (reading()) return false;
  const uint8_t lang = g_LanguageType.load();
  if (const std::optional<msg::Bilingual> refusal = AlarmReadRefusal(facts)) {
    msg::Say(lang, *refusal);
    return false;
  }
  AlarmReadContext context;
  context.productLine = productLine_;
  context.model = model_;
  context.language = lang;
  context.captionRows = captionRows_;
  context.connected = [] { return g_DriveConnected.load() != 0; };
  // The read is a sequence of exchanges of the program's (one at a time;
  // the view greys the button while another runs), held until it ended.
  auto sequence = std::make_shared<drive::Sequence>(drive::DriveSequence::Instance().TryAcquire("alarm read"));
  if (!*sequence) return false;
  staged_ = cells_;
  // The lists change on the UI thread; the page's message then comes from
  // the worker, so the page stays busy until it was answered.
  return job_->Start(
      sequence->Bind([this, context, lang] {
        const AlarmReadResult result = ReadAlarmBlocks(reader_, context, staged_);
        platform::RunOnUiThread([&] {
          if (!alive_) return;
          lastResult_ = result;
          if (result == AlarmReadResult::Done) {
            cells_ = staged_;
            g_ProjectModified = 1;
          }
          if (changed_) changed_();
        });
        if (alive_) msg::Say(lang, AlarmReadMessage(result));
      }),
      [this, sequence] {
        sequence->Release();
        if (alive_ && changed_) changed_();
      });
}

}  // namespace monitor
