#pragma once
// The push button of the dialogs and pages of both programs: a flat face, a
// thin 3D frame while the mouse is over it or it is pressed, a picture that
// changes between a normal and a hot state (pure green pixels transparent),
// the caption beside or below the picture, and a tooltip. A button made from
// a check-box template style stays pressed while checked.

#include "controls/base/BCMenu.h"

#include <QImage>
#include <QPushButton>

#include <cstdint>

class CButtonST : public QPushButton {
  Q_OBJECT
 public:
  explicit CButtonST(QWidget* parent = nullptr);
  explicit CButtonST(const QString& text, QWidget* parent = nullptr);
  ~CButtonST() override;

  // Button types of a template style (the low four bits).
  static constexpr uint32_t BS_PUSHBUTTON = 0x0;
  static constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
  static constexpr uint32_t BS_CHECKBOX = 0x2;
  static constexpr uint32_t BS_AUTOCHECKBOX = 0x3;
  static constexpr uint32_t BS_AUTORADIOBUTTON = 0x9;
  static constexpr uint32_t BS_OWNERDRAW = 0xB;

  // Takes over a button of a dialog template: type 1 makes it the default
  // button; any type with the bit of value 2 makes it a check button.
  void ApplyTemplateStyle(uint32_t style);
  // BM_SETSTYLE: type 0 or 1 sets the default-button flag to that value.
  void SetButtonType(uint32_t type);

  // Result codes of AttachStateBitmaps.
  static constexpr int BTNST_OK = 0;
  static constexpr int BTNST_INVALIDRESOURCE = 1;
  static constexpr int BTNST_FAILEDMASK = 2;
  // What to show in the normal state when no normal picture is given.
  enum class NormalFrom { None, Grey, Darker };

  // Attaches the hot and the normal picture; a null hot picture clears both.
  // A null normal picture shows the hot one in every state.
  int AttachStateBitmaps(const QImage& hot, const QImage& normal);
  int AttachStateBitmaps(const QImage& hot, NormalFrom normal);
  // The same from picture files; a file that cannot be read gives 1 and
  // leaves the button without pictures.
  int AttachStateBitmaps(const QString& hotFile, const QString& normalFile);
  int AlignImageAboveText();
  int imageAlignment() const { return align_; }
  void SetImageAlignment(int alignment);
  // Sets the tooltip text; a null text changes nothing.
  void AttachTipText(const QString& text);

  // BM_SETCHECK / BM_GETCHECK: check buttons take 1 or 2 as checked,
  // anything else as unchecked; push buttons ignore it.
  void SetCheck(int state);
  int GetCheck() const;

  bool isCheckButton() const { return checkButton_; }
  bool isDefaultButton() const { return defaultButton_; }
  bool isHovered() const { return hovered_; }
  bool hasHotImage() const { return !hot_.isNull(); }
  bool hasNormalImage() const { return !normal_.isNull(); }
  const QImage& hotImage() const { return hot_; }
  const QImage& normalImage() const { return normal_; }
  // The picture a draw would show now.
  const QImage& currentImage() const;
  // Whether the button is drawn pressed (held down, or a checked check button).
  bool isDrawnPressed() const;

  BCMenu& dropDownMenu() { return menu_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void changeEvent(QEvent* e) override;

  // Drawing steps; each may be overridden.
  virtual void DrawFace(QPainter& p, const QRect& r, bool pressed);
  virtual void DrawFrame(QPainter& p, const QRect& r, bool pressed);
  virtual void DrawStateImage(QPainter& p, const QRect& item, QRect& caption, bool pressed);
  virtual void DrawCaption(QPainter& p, const QRect& caption, bool pressed);

 private:
  void Init();
  void ReleaseImages();
  void DropHover();

  bool checkButton_ = false;
  bool defaultButton_ = false;
  bool hovered_ = false;
  int align_ = 0;
  QImage hot_, normal_;                 // with the key colour made transparent
  QImage hotDisabled_, normalDisabled_;  // embossed renderings
  BCMenu menu_;
};
