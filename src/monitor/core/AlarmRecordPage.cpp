/*
 * Runs one alarm record read as a background job and publishes its cells when it succeeds. Read
 * checks the locks, copies cells_ to staged_ and starts the job, which fills staged_ and result_.
 * The completion handler then takes over the result, notifies the listener and shows the message.
 */
#include "monitor/core/AlarmRecordPage.h"

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "monitor/core/MonitorLocks.h"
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
  // Cleared before the join, so a completion handler that runs during it returns at once and calls
  // no listener.
  alive_ = false;
  changed_ = nullptr;
  job_->Join();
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
  // The job works on this copy, so cells_ keeps the last good read meanwhile and cells the read
  // does not set keep their text.
  staged_ = cells_;
  return job_->Start([this, context] { result_ = ReadAlarmBlocks(reader_, context, staged_); },
                     [this, lang] {
                       if (!alive_) return;
                       lastResult_ = result_;
                       // After a failed read the old cells stay, though the listener is still
                       // called and the message still shown.
                       if (result_ == AlarmReadResult::Done) cells_ = staged_;
                       // The lists first, then the message.
                       if (changed_) changed_();
                       msg::Say(lang, AlarmReadMessage(result_));
                       if (result_ == AlarmReadResult::Done) g_ProjectModified = 1;
                     });
}

}  // namespace monitor
