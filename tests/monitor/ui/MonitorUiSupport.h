#pragma once
// Shared set-up of the monitor pages' view tests: the language rows of the
// pages' keys from the database sources (so captions are the program's), a
// wait that serves events until something holds, and lamp and picture
// probes of the forms.

#include "monitor/MonitorTestSupport.h"

#include "core/LanguageTexts.h"
#include "monitor/ui/MonitorArt.h"
#include "support/LanguageRows.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QTextStream>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <tuple>
#include "support/Utf8.h"
#include "support/ServeUntil.h"

namespace monitoruitest {

// Serves the UI thread's events until `done` holds (long upper bound).

// The application's language list as the database gives it for the list
// ('I' inverter, 'S' servo) and language, from data/src/lcinfo.
inline void LoadLanguageRows(char list, uint8_t language) {
  testsupport::LoadLanguageRows(list, language, {"inverter.tsv", "servo.tsv", "alarms.tsv", "plc.tsv"});
}

// The lamp picture a label shows, as its bitmap number (729 green, 730
// light grey, 731 dark grey, 732 red, 727 green bar, 728 grey bar); 0 when
// the label shows none of them.
inline int LampShown(const QWidget& form, int id) {
  auto* l = form.findChild<QLabel*>(QString::number(id));
  if (!l || l->pixmap().isNull()) return 0;
  const QImage shown = l->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  using monitor::Lamp;
  for (Lamp lamp : {Lamp::On, Lamp::Off, Lamp::Stopped, Lamp::Alarm, Lamp::BarOn, Lamp::BarOff}) {
    if (shown == monitorui::LampPicture(lamp).convertToFormat(QImage::Format_ARGB32)) return monitor::LampBitmap(lamp);
  }
  return 0;
}

class MonitorUiTest : public monitortest::MonitorTest {
 protected:
  void TearDown() override {
    langtext::AppLanguageList().Clear();
    MonitorTest::TearDown();
  }
  void Language(char list, uint8_t language) {
    g_LanguageType = language;
    LoadLanguageRows(list, language);
  }
};

}  // namespace monitoruitest
