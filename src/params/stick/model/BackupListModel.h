#pragma once
// The cloud backup list (CUDCopy2Dlg), free of widgets: the names of the
// parameter backups the server keeps for the logged-in user, restoring one
// to the drive behind the chosen DTU port, deleting one. Each request runs
// through the dialog's request runner (on a worker in the program), its
// answer read whole, every value percent-encoded.

#include "cloud/CloudTransport.h"
#include "cloud/DtuModels.h"

#include <QString>
#include <QStringList>

namespace stick {

class BackupListModel {
 public:
  explicit BackupListModel(cloud::IRequestRunner& runner = cloud::DirectRunner());

  // Columns: number, file name. 20 numbered empty rows until a list is read.
  cloud::ListTexts rows;

  // The "UDC2" texts (six rows), the numbered rows and the silent load.
  void Init();
  const QStringList& texts() const { return texts_; }

  // The list with its messages (button 2517).
  void Refresh();
  // The silent load of the opening: no message at all.
  void LoadQuietly();
  // Buttons 2518 and 2519 with the list's selection mark (-1: none).
  void Restore(int selectedRow);
  void Delete(int selectedRow);

 private:
  bool Load(bool quiet);

  cloud::IRequestRunner& runner_;
  QStringList texts_;
};

}  // namespace stick
