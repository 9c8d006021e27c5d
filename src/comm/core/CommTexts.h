#pragma once
// The program's messages that more than one place shows, by name, each text
// written once, in both languages (UTF-8; Zh() and En() make a QString of
// either). Where places pair one Chinese text with different English texts,
// each pairing has its own name and shares the Chinese text of the first.
// Callers turn a text into their box or label form (commtext::B,
// msg::MakeBilingual, the lock table, the page engine's Of()). Every feature
// may include this header: its library depends on nothing but QtCore.

#include <QString>

// The range message of an edit, as string literals: what was entered and
// its range "low～high"; the English sentence's colon is written three ways
// (" :", ":", ": "), so the caller names it.
#define COMMTEXT_RANGE_ZH(what, range) what "的输入值超限，请输入" range "的数据！"
#define COMMTEXT_RANGE_EN(what, colon, range) "The Value of " what " is out of range,Data Range is" colon range "!"

namespace commtext {

struct Text {
  const char* zh = nullptr;
  const char* en = nullptr;
  QString Zh() const { return QString::fromUtf8(zh); }
  QString En() const { return QString::fromUtf8(en); }
};

// Exchange failures.
inline constexpr Text kCommErrorCheck{"通讯错误，请检查！", "Communication Error!"};
inline constexpr Text kCommError{"通讯错误！", "Communication Error!"};
inline constexpr Text kCommFailed{"通讯失败！", "Communication failed!"};
inline constexpr Text kCheckError{"校验出错！", "Error checking!"};
inline constexpr Text kSendError{"数据发送错误！", "Data transmission errors!"};
inline constexpr Text kUnknownModel{"通讯错误,设备未知类型！", "Unknown device model, communication error!"};

// The drive's state.
inline constexpr Text kConnectDrive{"请连接驱动器！", "Please Connect With drive!"};
// The triggered capture's wording of the same refusal.
inline constexpr Text kConnectServo{kConnectDrive.zh, "Please Connect With Servo!"};
// The servo pages' wordings (the jog page uses both).
inline constexpr Text kConnectServoPlease{kConnectDrive.zh, "Connect Servo drive please!"};
inline constexpr Text kPleaseConnectServo{kConnectDrive.zh, "Please connect Servo drive!"};
inline constexpr Text kDriveFault{"驱动器故障！", "Mechanical malfunction!"};
// The gantry page's wording.
inline constexpr Text kDriveFailure{kDriveFault.zh, "Servo drive failure!"};

// Something else must stop first.
inline constexpr Text kStopScope{"请先停止示波器！", "Please stop the oscilloscope first!"};
inline constexpr Text kStopMonitoring{"请先停止监控扫描！", "Please stop status monitoring!"};
// The cloud configuration's and the PLC data monitor's wording.
inline constexpr Text kStopMonitoringShort{kStopMonitoring.zh, "Please stop monitoring!"};
inline constexpr Text kStopSystemMonitoring{"请先停止系统状态监控扫描！", "Please stop system status monitoring!"};
inline constexpr Text kExitIoForce{"请先退出IO强制模式！", "Please exit the IO enforcement mode!"};
inline constexpr Text kStopOtherOperation{"请先停止其他操作！", "Please stop other operation!"};

// Files and spreadsheets.
inline constexpr Text kImportDone{"导入成功！", "Import success!"};
inline constexpr Text kExportDone{"导出成功！", "Export success!"};
// The copy stick's wording.
inline constexpr Text kExportDoneStick{kExportDone.zh, "Data export successfully!"};
inline constexpr Text kExportEmpty{"导出数据为空!", "Export data is null!"};
inline constexpr Text kFileUnreadable{"无法访问目标文件！", "Unable to access the target file!"};
inline constexpr Text kFileUnreadableStick{kFileUnreadable.zh, "Cannot access target file!"};
inline constexpr Text kFileWrongFormat{"文件格式错误，打开失败！", "Failed to open file format error!"};
inline constexpr Text kFileNotWritten{"生成文件失败！", "Generated files failed!"};
inline constexpr Text kFileNotWrittenStick{kFileNotWritten.zh, "File generated failed!"};
inline constexpr Text kFileWrongPath{"文件路径错误！", "Wrong file path!"};
inline constexpr Text kFileWrongPathStick{kFileWrongPath.zh, "File path error!"};
inline constexpr Text kFileNotReplaced{"覆盖文件时出错！", "Overlay file failure!"};
inline constexpr Text kSheetUnopened{"无法打开数据库!", "Cannot open database!"};
// Followed by what was wrong.
inline constexpr Text kSheetError{"数据库错误!", "Database error!"};
inline constexpr Text kProjectFileMissing{"该工程文件不存在！", "The project file does not exist!"};
inline constexpr Text kCodeTableUnread{"读取功能码信息失败!", "Read function code information failed!"};

// The cloud server.
inline constexpr Text kCloudUnreachable{"无法建立HTTP链接！", "Unable to create HTTP link!"};
inline constexpr Text kCloudUnreadable{"服务器数据解析错误！", "Server data parsing error!"};

// The serial port.
inline constexpr Text kNoSerialLink{"未连接串口！", "Not connected to serial port!"};
inline constexpr Text kSerialFailed{"操作串口失败！", "Serial port operation failed!"};
inline constexpr Text kPortFailed{"通讯口操作失败！", "Serial port operation failed!"};
inline constexpr Text kNoSerialPort{"本机没有串口！", "No serial port!"};
inline constexpr Text kPortMissing{"指定的通讯口不存在", "Specified communication port does not exist!"};
inline constexpr Text kPortBusy{"指定的通讯口已被其它任务占用!",
                                "Specified communication port has been occupied by other tasks!"};
inline constexpr Text kPortInitFailed{"初始化通讯口失败！请检查硬件以及通讯参数的设置。",
                                      "Failed to initialize the communication port! Please check the hardware as "
                                      "well as the setting of communication parameters."};
inline constexpr Text kPortTimeout{"通讯超时!请检查!", "Communication timeout!Please Check!"};
inline constexpr Text kPortNotOpen{"指定的通讯口尚未打开，通讯失败！",
                                   "Communication failed, appointed serial port not opened!"};
// The long transfers' wording.
inline constexpr Text kPortNotOpenTransfer{kPortNotOpen.zh,
                                           "Specified communication port does not open,Communication Failed!"};
// Shown after the name of what was connected.
inline constexpr Text kConnectedAfterName{"连接成功！", " Connect successfully!"};

// Cloud accounts and DTUs.
inline constexpr Text kLogInFirst{"请先登录！", "Please log in first!"};
inline constexpr Text kAccountAbnormal{"账号异常,请检查！", "The account is abnormal, please check!"};
inline constexpr Text kSelectDeviceFirst{"请先选中设备！", "Please select the device first!"};
inline constexpr Text kDtuIdAbnormal{"DTU ID异常！", "DTU ID is abnormal, please check!"};
inline constexpr Text kConnectionFailed{"连接失败！", "Connection failed!"};
inline constexpr Text kDeviceConnected{"设备连接成功！", "Device connection successfully!"};
inline constexpr Text kDeviceNotRecognized{"设备类型未识别！", "Device type not recognized!"};
// A tip of the six-digit password edits.
inline constexpr Text kSixDigits{"请输入6位数字", "Please enter 6 numbers"};
// The DTU tool's wording.
inline constexpr Text kSixDigitsDtu{kSixDigits.zh, "Please enter 6 digits"};

// PLC data points and their configuration file.
inline constexpr Text kConnectPlc{"请连接PLC！", "Please Connect With PLC!"};
inline constexpr Text kOpenPlcProject{"请打开或新建PLC工程！", "Please open or create a new PLC project!"};
inline constexpr Text kSettingParameters{"正在设置参数！", "Setting parameters!"};
inline constexpr Text kTooManyRows{"行数超限！", "Overrun of rows!"};
inline constexpr Text kConfigUploadFailed{"参数配置上传失败！", "Parameter configuration upload failed!"};
inline constexpr Text kConfigUploaded{"参数配置上传成功！", "Parameter configuration uploaded successfully!"};
// Chinese in every language: it has no English text.
inline constexpr Text kSelectRowToEdit{"请选中待编辑数据！", ""};
inline constexpr Text kSelectRowsToDelete{"请选中待删除行！", "Select the line need to delete!"};

// Parameter lists and their transfers.
inline constexpr Text kUploadDone{"参数上载成功！", "Parameters upload successfully!"};
// The setting pages' and the user-defined list's wording.
inline constexpr Text kUploadDoneShort{kUploadDone.zh, "Upload successfully!"};
inline constexpr Text kDownloadDone{"参数下载成功!", "Parameters download successfully!"};
// The setting pages' text (its mark is the full-width one).
inline constexpr Text kDownloadDonePage{"参数下载成功！", "Download successfully!"};
inline constexpr Text kDownloadCompleted{"参数下载完成!", "Parameters download completed!"};
inline constexpr Text kUploadPartly{"部分功能码上载失败,底色已修改为黄色,请查看！",
                                    "Part of the function code upload failed. The background color has been "
                                    "changed to yellow. Please check it!"};
inline constexpr Text kDownloadPartly{"部分功能码下载失败,底色已修改为黄色,请查看！",
                                      "Part of the function code download failed. The background color has been "
                                      "changed to yellow. Please check it!"};
inline constexpr Text kSelectForUpload{"请选中需上载参数！", "Please select upload parameters!"};
inline constexpr Text kSelectForDownload{"请选中需下载参数！", "Please select download parameters!"};
inline constexpr Text kDataSaved{"数据保存成功！", "Data save successfully!"};
inline constexpr Text kEnterValidValue{"请输入有效数值！", "Please enter a valid value!"};
inline constexpr Text kEnterInRange{"请按设定范围输入正确的数值！",
                                    "Please input correct value according to setting range."};
// Shown after the parameter code.
inline constexpr Text kValueInvalid{"输入值无效！", "Input value is invalid!"};
inline constexpr Text kExportTypeUnsupported{"不支持的文件类型，未导出数据！",
                                             "Unsupported file type; nothing was exported!"};
inline constexpr Text kImportTypeUnsupported{"不支持的文件类型，未导入数据！",
                                             "Unsupported file type; nothing was imported!"};
inline constexpr Text kTargetFileMissing{"目标文件不存在！\r\n请重新导入！",
                                         "The target file does not exist! \r\n Please import again!"};
// The copy stick's wording.
inline constexpr Text kTargetFileMissingStick{kTargetFileMissing.zh, "Target file does not exit, import data again!"};
inline constexpr Text kFileIncomplete{"文件不完整，未导入数据！", "The file is incomplete; nothing was imported!"};
inline constexpr Text kNoExcel{"没有安装Excel!\n请先安装Excel软件才能使用导出功能!",
                               "No Excel software!\nPlease install Excel software firstly!"};
inline constexpr Text kNoExcelDriver{"没有安装Excel驱动!", "Excel drive is not installed!"};
// The copy stick's wording.
inline constexpr Text kNoExcelDriverStick{kNoExcelDriver.zh, "Execl drive not installed!"};

// Pages and monitors.
inline constexpr Text kScanPeriodRange{"扫描周期的输入值超限，请输入5～3600的数据！",
                                       "The Value of ScanTime is out of range,Data Range is :5～3600!"};
inline constexpr Text kSetRestartScan{"设置成功，重启扫描功能生效！", "Set successfully, restart scanning function effect!"};
inline constexpr Text kSetDone{"设置成功！", "Set successfully!"};
inline constexpr Text kF200Invalid{"操作无效，请修改F200设置！",
                                   "The operation is not valid. Please modify the F200 settings!"};
inline constexpr Text kF201Invalid{"操作无效，请修改F201设置！",
                                   "The operation is not valid. Please modify the F201 settings!"};
inline constexpr Text kFaultResetSent{"故障复位指令已发送！", "The Reset command has been sent!"};
inline constexpr Text kLeftTuneMode{"驱动器已退出电机整数整定模式！", "Driver has exited the motor parameter setting mode!"};

// The oscilloscope.
inline constexpr Text kScopeLinkTooSlow{"当前通讯设置无法满足示波器采样要求，请调到RTU模式、波特率57600！",
                                        "The current communication settings can not meet the requirements of the "
                                        "oscilloscope sampling, please switch to RTU mode, the baud rate of 57600!"};
inline constexpr Text kSetChannelObjects{"请设置各通道的通道对象！",
                                         "Please set the channel objects of various channels!"};
inline constexpr Text kStopped{"已停止!", "Has Stopped!"};
// The tuning runs' wording.
inline constexpr Text kStoppedTuning{kStopped.zh, "Has stopped!"};
inline constexpr Text kSaveDone{"保存成功！", "Save successfully!"};
// The oscilloscope form's wording.
inline constexpr Text kSaveDoneForm{kSaveDone.zh, "Save success!"};

}  // namespace commtext
