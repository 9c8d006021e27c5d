#pragma once
// The oscilloscope's settings as the project (channel objects, time gain,
// mode, trigger values) and the run-time flags (scale indexes) keep them,
// read through the drive's family: an object beyond the family reads as 0,
// a scale index is held within the table, a time gain beyond the table
// shows as the slider's middle position. Also what opening the page puts
// in range, and the names and units of the family's channel objects.

#include "pages/engine/model/SettingPage.h"
#include "scope/core/ScopeFamily.h"
#include "scope/core/ScopeView.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace scope {

// The page's captions (page key "OSC") and its period edit, run by the
// setting-page engine; the servo line's language rows differ.
inline constexpr int kOscPeriodEdit = 1169;
const pages::PageDescriptor& OscForm(uint8_t productLine);

class OscSettings {
 public:
  explicit OscSettings(uint16_t model) : model_(model), family_(FamilyOfModel(model)) {}

  uint16_t model() const { return model_; }
  Family family() const { return family_; }
  int objectCount() const { return ObjectCount(family_); }
  // Capture mode is chosen (only a family with capture has it).
  bool captureMode() const;
  void SetCaptureMode(bool capture);

  // Channels 1..4.
  int Object(int k) const;
  void SetObject(int k, int object);
  // Writes back each channel's object as it reads (0 for one beyond the
  // family), as a run or capture takes them.
  void StoreObjects();
  int ScaleIndex(int k) const;
  void SetScaleIndex(int k, int index);  // held within the table
  // Each channel the default scale of its object.
  void DefaultScales();

  // The slider's position (the middle one for a stored index beyond it).
  int timeGainIndex() const;
  void SetTimeGainIndex(int index);  // held within the table
  // The sweeps of the time gain and mode in use.
  SweepLayout Layout() const;

  // The settings put in range as the page opens: objects of another family
  // become 0, trigger values the family cannot take their defaults, the
  // fast stream off, each channel the default scale of its object.
  void PutInRange();

  // The channel object list ("0:U-phase current" ...) from the page's
  // caption rows; the reserved objects of models 1 and 2 are named so.
  void FillObjects(const pages::SettingPage& captions);
  const QStringList& objectItems() const { return objectItems_; }
  QString ObjectName(int object) const;  // the text after the first ":"
  QString Unit(int object) const;
  // A servo channel in use shows a speed: the speed unit choice shows.
  bool SpeedUnitVisible() const;

 private:
  uint16_t model_;
  Family family_;
  QStringList objectItems_;
};

}  // namespace scope
