#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <initializer_list>

namespace paramsui {

// Keeps a list's transfer buttons disabled while a sequence of exchanges
// with the drive runs elsewhere in the program (a setting page's transfer,
// a command of the main frame), and enabled again when it has ended. The
// list's own transfers run in a modal dialog or disable the list, so the
// buttons need not tell its own sequence from another's. Listens as long as
// `owner` lives.
void DisableTransfersWhileDriveBusy(QWidget* owner, std::initializer_list<QAbstractButton*> buttons);

}  // namespace paramsui
