#pragma once
// The built-in PLC editor page (326): a strip of bitmap buttons on top
// (Save 1849, Import 1850, Export 1851, Compile 2141, Decompile 2140,
// Download 1852, Factory configuration 1095) and the program editor 1019
// below them, covering the page's width from 32 pixels below its top to 2
// pixels above its bottom. The behaviour is the page model's (SplcPage);
// this view hands it the editor's text before each command and shows what
// it says afterwards: the text, the modified mark, read-only and grey in
// the listing.
//
// Find and Replace open one modeless dialog at a time. Download runs the
// long-transfer dialog (type 2) and Factory configuration its dialog, both
// modeless so that the window's Stop stays reachable, one at a time, with
// the page's controls disabled until it has closed. Closing
// the page's frame asks about unsaved work first; Cancel keeps the page.
// The shell asks the same through queryClose() before it closes pages
// together.

#include "app/pageview/ui/FrameCloseGuard.h"
#include "controls/TransferHost.h"
#include "plc/model/SplcPageModel.h"
#include "plc/ui/FileChooser.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class CButtonST;
class CMenuEdit;

namespace platform {
class Profile;
}

namespace plcui {
class FindReplaceDialog;
}

class CSPLCFormView : public QWidget {
  Q_OBJECT
 public:
  // `profile` (may be nullptr) keeps the folder of the file dialogs.
  explicit CSPLCFormView(platform::Profile* profile, QWidget* parent = nullptr);
  ~CSPLCFormView() override;

  plc::SplcPage& page() { return page_; }
  CMenuEdit* editor() const { return editor_; }
  // The open find or replace dialog, nullptr when none.
  plcui::FindReplaceDialog* findDialog() const;

  // Runs a page command (the buttons' and the editor menu's).
  void OnCommand(int command);
  void OnFactoryConfiguration();

  // False while the long transfer or the factory dialog is open: the
  // buttons and the editor wait.
  bool controlsEnabled() const;

  // Whether the page may close; asks about unsaved work (Cancel: false).
  Q_INVOKABLE bool queryClose();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Layout();
  // Enables or disables the buttons and the editor; Download and Factory
  // configuration stay disabled while a drive sequence runs or one of the
  // page's dialogs is open.
  void SetControlsEnabled(bool enabled);
  void TakeEditor();   // the editor's text and mark into the model
  void ShowEditor();   // the model's editor state into the editor
  void OpenFind(bool replace);
  void OnFindRequest(int request);

  plcui::DialogFileChooser chooser_;
  platform::Profile* profile_;
  plc::SplcPage page_;
  CMenuEdit* editor_ = nullptr;
  std::vector<CButtonST*> buttons_;
  QPointer<plcui::FindReplaceDialog> find_;
  std::function<void()> refreshStarters_;  // Download and Factory configuration
  // The Download's long-transfer dialog or the factory configuration
  // dialog while it is open; the page's controls wait disabled meanwhile.
  controls::TransferHost transfers_{this, controls::TransferHost::Place::Child,
                                    [this](bool open) { SetControlsEnabled(!open); }};
  pageview::FrameCloseGuard* closeGuard_;  // the frame asks queryClose() first
  int shownRevision_ = 0;
  bool settled_ = false;  // the close question was answered since the last edit
};
