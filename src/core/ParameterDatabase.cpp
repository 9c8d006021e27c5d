/*
 * Opens the parameter database and checks in three steps that it is usable: connect, read the
 * table count, require at least one table. Each failing step logs the database's last error, shows
 * a message in the given language and returns its own status, so the caller need not report it
 * again.
 */
#include "core/ParameterDatabase.h"

#include "nobra/DbInterface.h"
#include "platform/MessageService.h"

#include <QDebug>

QString ParameterDatabasePath(const QString& appDir) { return appDir + QStringLiteral("/Data/Data.db"); }

namespace {

void SayError(uint8_t language, const QString& zh, const QString& en, uint32_t zhFlags) {
  msg::Bilingual b;
  b.zh = zh;
  b.en = en;
  b.zhCaption = QStringLiteral("出错");
  b.zhFlags = zhFlags;
  msg::Say(language, b);
}

}  // namespace

DbOpenResult OpenParameterDatabase(const QString& path, uint8_t language) {
  auto db = std::make_unique<CDbInterface>(path, QString::fromLatin1(kParameterDatabasePassword));
  if (!db->InitDB()) {
    qWarning().noquote() << "parameter database:" << db->LastError();
    SayError(language, QStringLiteral("无法初始化数据库联接,请检查网络!"),
             QStringLiteral("Unable to initialize the database connection, please check the network!"),
             msg::kTaskModal | msg::kIconError);
    return {DbOpenStatus::InitFailed, nullptr};
  }
  int count = 0;
  if (!db->GetTableCount(count)) {
    qWarning().noquote() << "parameter database:" << db->LastError();
    SayError(language, QStringLiteral("获取数据库信息出错!"), QStringLiteral("Get database information error!"),
             msg::kIconError);
    // This failure still hands the open database to the caller; the other two return null, so test
    // the status and not just the pointer.
    return {DbOpenStatus::InfoFailed, std::move(db)};
  }
  if (count < 1) {
    qWarning().noquote() << "parameter database:" << db->LastError();
    SayError(language, QStringLiteral("数据库版本信息不正确!"),
             QStringLiteral("The database version information is wrong!"), msg::kIconError);
    // The local unique_ptr destroys the interface on return.
    return {DbOpenStatus::WrongVersion, nullptr};
  }
  return {DbOpenStatus::Opened, std::move(db)};
}
