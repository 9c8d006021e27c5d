#pragma once
// Shared set-up of the monitor pages' view tests: the language rows of the
// pages' keys from the database sources (so captions are the program's), a
// wait that serves events until something holds, and lamp and picture
// probes of the forms.

#include "monitor/MonitorTestSupport.h"

#include "core/LanguageTexts.h"
#include "monitor/ui/MonitorArt.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QTextStream>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <tuple>

namespace monitoruitest {

inline QString U(const char* s) { return QString::fromUtf8(s); }

// Serves the UI thread's events until `done` holds (long upper bound).
inline bool ServeUntil(const std::function<bool()>& done) {
  QDeadlineTimer bound(60000);
  while (!done()) {
    if (bound.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

// The application's language list as the database gives it for the list
// ('I' inverter, 'S' servo) and language, from data/src/lcinfo.
inline void LoadLanguageRows(char list, uint8_t language) {
  struct Row {
    QString key;
    int row;
    QString text;
  };
  std::vector<Row> rows;
  const QString dir = qEnvironmentVariable("VELMORA_SOURCE_DIR") + QStringLiteral("/data/src/lcinfo/");
  for (const char* name : {"inverter.tsv", "servo.tsv", "alarms.tsv", "plc.tsv"}) {
    QFile f(dir + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly)) continue;
    QTextStream in(&f);
    while (!in.atEnd()) {
      const QStringList cols = in.readLine().split(QLatin1Char('\t'));
      if (cols.size() < 5 || cols[0] != QString(QLatin1Char(list))) continue;
      bool ok = false;
      const int row = cols[2].toInt(&ok);
      if (ok) rows.push_back({cols[1], row, language == 0 ? cols[3] : cols[4]});
    }
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return std::tie(a.key, a.row) < std::tie(b.key, b.row); });
  std::vector<LCINFO> lc;
  for (const Row& r : rows) lc.push_back({static_cast<int>(lc.size()), r.key, r.text});
  langtext::AppLanguageList().Set(std::move(lc));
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
