#pragma once

#include <QString>

// The clinic product's per-user settings: 105 named properties kept as text in the per-user
// settings store (QSettings) of the application "Velmora", addressed by section and key. No
// state: every read goes to the store, every write reaches it at once. A missing key reads as the
// property's default and creates nothing.
//
// Integer properties are read strictly (a decimal number, possibly with a fraction, rounded half
// to even; anything else raises ConversionError, a value outside the type raises RangeError),
// except the four capture properties, which take the longest leading number of the text (none
// gives 0). NhicPassWord is kept protected at rest; see its comment below.
//
// The whole set is one table: each row gives name, key, section, type, read rule and default.
// The table generates an accessor pair per property: Name() reads, setName(value) writes.
#define EDI060_USER_SETTINGS(X)                                                                                       \
    X(DefaultUser, "기본 사용자", Director, Text, Plain, "")                                                          \
    X(GongJiURL, "공지사항 URL", Product, Text, Plain,                                                                \
      "http://www.velmora.co.kr/Velmora/popup/chart_pop.asp")                                                         \
    X(SujinjaConfirmURL, "수진자 확인 URL", Product, Text, Plain, "www.nhic.or.kr")                                   \
    X(NhicUserName, "심평원사용자아이디", Product, Text, Plain, "")                                                   \
    X(NhicPassWord, "심평원사용자암호", Product, Text, Protected, "")                                                 \
    X(ShowGongjiAtStart, "시작시 공지 보기", Product, Text, NoticeDate, "")                                           \
    X(DefaultEDISusin, "EDI 기본 수신처", Director, Int16, Plain, "0")                                                \
    X(DefaultDDDNumber, "기본 지역 번호", Reception, Text, Plain, "")                                                 \
    X(ManageMedicalInfo, "기본의학정보관리", Reception, Int16, Plain, "1")                                            \
    X(DefaultTreatBed, "치료실기본BED", Product, Int16, Plain, "0")                                                   \
    X(PrintAllVisit, "챠트확인범위", Director, Int16, Plain, "0")                                                     \
    X(PrintTitle, "챠트확인표지출력", Director, Int16, Plain, "1")                                                    \
    X(PrintChojin, "초진챠트출력", Director, Int16, Plain, "1")                                                       \
    X(PrintTest, "검사결과출력", Director, Int16, Plain, "0")                                                         \
    X(HangulChojinChart, "초진챠트한글사용", Product, Int16, Plain, "0")                                              \
    X(PrintImageSelect, "챠트표지그림선택", Director, Int16, Plain, "1")                                              \
    X(TrackingUserForDoctor, "대기실치료실진료의사", Director, Text, Plain, "")                                       \
    X(TrackingUserForNurse, "대기실치료실진료의사", Reception, Text, Plain, "")                                       \
    X(MaxAtStartMain, "시작시최대화", Director, Int16, Plain, "0")                                                    \
    X(MaxAtStartRegist, "시작시최대화", Reception, Int16, Plain, "0")                                                 \
    X(AppPathVelmora, "원장실폴더파일", Product, Text, Plain, "")                                                     \
    X(AppPathRegister, "접수실폴더파일", Product, Text, Plain, "")                                                    \
    X(AppPathTreat, "치료실폴더파일", Product, Text, Plain, "")                                                       \
    X(AppPathSQLManager, "관리툴폴더파일", Product, Text, Plain, "")                                                  \
    X(AppPathMoneyManager, "금전출납폴더파일", Product, Text, Plain, "")                                              \
    X(AppPathDMManager, "DM발송폴더파일", Product, Text, Plain, "")                                                   \
    X(AppPathMDBBackUp, "자료백업폴더파일", Product, Text, Plain, "")                                                 \
    X(AppPathMDBCompact, "자료압축폴더파일", Product, Text, Plain, "")                                                \
    X(Chojin3090SameDisease, "3090동일상병초진재진", Director, Int16, Plain, "0")                                     \
    X(ChojinWithoutOldTreat, "내원기록무초진", Director, Int16, Plain, "1")                                           \
    X(OwnIonChim, "전자침보유여부", Director, Int16, Plain, "1")                                                      \
    X(OwnLaserChim, "레이저침보유여부", Director, Int16, Plain, "1")                                                  \
    X(OwnChimElectric, "침전기자극보유여부", Director, Int16, Plain, "1")                                             \
    X(OwnYangDoRak, "양도락보유여부", Director, Int16, Plain, "1")                                                    \
    X(OwnMacJeonDo, "맥전도보유여부", Director, Int16, Plain, "1")                                                    \
    X(OwnKyeongRak, "경락기능보유여부", Director, Int16, Plain, "1")                                                  \
    X(CurrentAddNotice, "대기실치료실환자추가알림", Director, Int16, Plain, "1")                                      \
    X(CurrentAddNoticeAutoUnload, "환자추가알림자동닫기", Director, Int16, Plain, "1")                                \
    X(ChartDoneAutoSet, "자동으로챠팅완료설정", Director, Int16, Plain, "1")                                          \
    X(LastYakChimMoney, "약침액진료비", Director, Int16, Plain, "0")                                                  \
    X(MoneyDisplayForNurse, "발생진료비표시", Reception, Int16, Plain, "1")                                           \
    X(MoneyDisplayForDoctor, "발생진료비표시", Director, Int16, Plain, "1")                                           \
    X(MainDataBaseSetting, "메인데이터베이스", Product, Text, Plain, "")                                              \
    X(TTTTreatTopMost, "최상위윈도우(TTTTreat)", Product, Int16, Plain, "1")                                          \
    X(TTTTreatRefreshInterval, "최신정보(TTTTreat)", Product, Int16, Plain, "7")                                      \
    X(TTTTreatWarningInterval, "치료완료경고시간", Product, Int16, Plain, "1")                                        \
    X(TTTTreatWarningWav, "치료완료경고음", Product, Int16, Plain, "0")                                               \
    X(TTTTreatWarningWavFile, "치료완료경고음파일", Product, Text, Plain, "")                                         \
    X(TTTTreatTrackingUser, "치료항목추적진료의사", Product, Text, Plain, "")                                         \
    X(TTTTreatWindowLeft, "치료추적윈도우왼쪽", Product, Int32, Plain, "0")                                           \
    X(TTTTreatWindowTop, "치료추적윈도우위쪽", Product, Int32, Plain, "0")                                            \
    X(TTTTreatWindowWidth, "치료추적윈도우너비", Product, Int32, Plain, "7200")                                       \
    X(TTTTreatWindowHeight, "치료추적윈도우높이", Product, Int32, Plain, "6200")                                      \
    X(TTTDrugPrepareTopMost, "최상위윈도우(TTTDrugPrepare)", Product, Int16, Plain, "1")                              \
    X(TTTDrugPrepareRefreshInterval, "최신정보(TTTDrugPrepare)", Product, Int16, Plain, "7")                          \
    X(TTTDrugPrepareWarningInterval, "첩약준비완료경고시간", Product, Int16, Plain, "1")                              \
    X(TTTDrugPrepareWarningWav, "첩약준비완료경고음", Product, Int16, Plain, "0")                                     \
    X(TTTDrugPrepareWarningWavFile, "첩약준비완료경고음파일", Product, Text, Plain, "")                               \
    X(TTTDrugPrepareTrackingUser, "첩약준비항목추적진료의사", Product, Text, Plain, "")                               \
    X(TTTDrugPrepareWindowLeft, "첩약준비윈도우왼쪽", Product, Int32, Plain, "0")                                     \
    X(TTTDrugPrepareWindowTop, "첩약준비윈도우위쪽", Product, Int32, Plain, "0")                                      \
    X(TTTDrugPrepareWindowWidth, "첩약준비윈도우너비", Product, Int32, Plain, "7200")                                 \
    X(TTTDrugPrepareWindowHeight, "첩약준비윈도우높이", Product, Int32, Plain, "6200")                                \
    X(TTTDrugEatTopMost, "최상위윈도우(TTTDrugEat)", Product, Int16, Plain, "1")                                      \
    X(TTTDrugEatRefreshInterval, "최신정보(TTTDrugEat)", Product, Int16, Plain, "7")                                  \
    X(TTTDrugEatWarningInterval, "첩약복용완료경고시간", Product, Int16, Plain, "1")                                  \
    X(TTTDrugEatWarningWav, "첩약복용완료경고음", Product, Int16, Plain, "0")                                         \
    X(TTTDrugEatWarningWavFile, "첩약복용완료경고음파일", Product, Text, Plain, "")                                   \
    X(TTTDrugEatTrackingUser, "첩약복용항목추적진료의사", Product, Text, Plain, "")                                   \
    X(TTTDrugEatWindowLeft, "첩약복용윈도우왼쪽", Product, Int32, Plain, "0")                                         \
    X(TTTDrugEatWindowTop, "첩약복용윈도우위쪽", Product, Int32, Plain, "0")                                          \
    X(TTTDrugEatWindowWidth, "첩약복용윈도우너비", Product, Int32, Plain, "7200")                                     \
    X(TTTDrugEatWindowHeight, "첩약복용윈도우높이", Product, Int32, Plain, "6200")                                    \
    X(RefreshWaitInterval, "대기자목록갱신주기", Product, Int16, Plain, "7")                                          \
    X(DisplayWaitTitle1, "대기자표시타이틀1", Product, Text, Plain, "제1진료실")                                      \
    X(DisplayWaitTitle2, "대기자표시타이틀2", Product, Text, Plain, "제2진료실")                                      \
    X(DisplayWaitTitle3, "대기자표시타이틀3", Product, Text, Plain, "제3진료실")                                      \
    X(DisplayWaitTitle4, "대기자표시타이틀4", Product, Text, Plain, "제4진료실")                                      \
    X(DisplayWaitTitle5, "대기자표시타이틀5", Product, Text, Plain, "제5진료실")                                      \
    X(DisplayWaitDoctor1, "대기자표시담당의사1", Product, Text, Plain, "")                                            \
    X(DisplayWaitDoctor2, "대기자표시담당의사2", Product, Text, Plain, "")                                            \
    X(DisplayWaitDoctor3, "대기자표시담당의사3", Product, Text, Plain, "")                                            \
    X(DisplayWaitDoctor4, "대기자표시담당의사4", Product, Text, Plain, "")                                            \
    X(DisplayWaitDoctor5, "대기자표시담당의사5", Product, Text, Plain, "")                                            \
    X(DisplayBoard, "보드메세지표시", Product, Int16, Plain, "1")                                                     \
    X(BoardMessage1, "보드메세지내용1", Product, Text, Plain,                                                         \
      "저희 한의원에서는 환자의 쾌유를 위해 성심껏 진료하고 있습니다.")                                               \
    X(BoardMessage2, "보드메세지내용2", Product, Text, Plain,                                                         \
      "대기 순서에 따라 진료를 하고 있습니다. 대기 순번이 지난 분은 접수대로 오셔서 " \
      "알려주십시오.")                                                                                                \
    X(BoardMessage3, "보드메세지내용3", Product, Text, Plain, "")                                                     \
    X(BoardMessage4, "보드메세지내용4", Product, Text, Plain, "")                                                     \
    X(BoardMessage5, "보드메세지내용5", Product, Text, Plain, "")                                                     \
    X(CaptureDriverIndex, "DRIVER INDEX", Product, Int16, Lenient, "0")                                               \
    X(CaptureOverlaySelect, "OVERLAY", Product, Int16, Lenient, "0")                                                  \
    X(CaptureVideoWidth, "VIDEO WIDTH", Product, Int32, Lenient, "0")                                                 \
    X(CaptureVideoHeight, "VIDEO HEIGHT", Product, Int32, Lenient, "0")                                               \
    X(ReceiptPrintTarget, "영수증출력형식", Product, Int16, Plain, "0")                                               \
    X(ReceiptPrintIncludeForm, "영수증배경출력", Product, Int16, Plain, "1")                                          \
    X(PrintBackImageAsBitmap, "양식출력배경형식", Product, Int16, Plain, "0")                                         \
    X(DBBackupUse, "ZelDB예약백업사용", Product, Int16, Plain, "0")                                                   \
    X(DBBackupFrequency, "ZelDB예약백업주기", Product, Text, Plain, "매주")                                           \
    X(DBBackupWeekly, "ZelDB예약백업요일", Product, Text, Plain, "일요일")                                            \
    X(DBBackupTime, "ZelDB예약백업시간", Product, Text, AmPmTime, "")                                                 \
    X(DBBackupUseZelAminBackupFolder, "ZelDB예약관리툴예약폴더사용", Product, Text, Plain, "1")                       \
    X(DBBackupScheduleFolder, "ZelDB예약백업폴더", Product, Text, BackupFolderDefault, "")                            \
    X(DBBackupFileInfo, "ZelDB백업파일정보", Product, Text, Plain, "-")                                               \
    X(DBBackupFolder, "SQL데이터백업폴더", Product, Text, Plain, "C:\\ZelBackup")

class clsUserSetting {
public:
    enum class Section { Director, Reception, Product };
    enum class Type { Text, Int16, Int32 };
    // How a read differs from a plain read of the key:
    //  Protected: the stored text is the protected form of the value (NhicPassWord).
    //  NoticeDate: today's date text when today's date is stored, else 9999-12-31.
    //  AmPmTime: default midnight, writes formatted as "hh:mm AMPM".
    //  BackupFolderDefault: the default is the current value of DBBackupFolder.
    //  Lenient: an integer taken from the longest leading number of the text.
    enum class Rule { Plain, Lenient, Protected, NoticeDate, AmPmTime, BackupFolderDefault };

#define EDI060_USER_SETTING_ENUM(name, key, section, type, rule, def) name,
    enum class Prop { EDI060_USER_SETTINGS(EDI060_USER_SETTING_ENUM) Count };
#undef EDI060_USER_SETTING_ENUM

    struct Property {
        const char* name;
        const char* key; // UTF-8
        Section section;
        Type type;
        Rule rule;
        const char* defaultText; // UTF-8; an integer default as its decimal text
    };

    static const Property& property(Prop p);
    static int propertyCount() {
        return static_cast<int>(Prop::Count);
    }
    // "원장실 설정", "접수실 설정" or "Velmora".
    static QString sectionName(Section s);

    // The store. By default the platform's per-user store of the application "Velmora"; a path
    // switches to an INI file of that path (tests), an empty path switches back.
    static void setStoreFile(const QString& path);
    static QString storeFile();
    // Whether the store can be read without waiting: nothing but a regular file (or nothing)
    // stands at storeFile() and at its lock file. False, with the cause in the clerk's words
    // naming the path, otherwise; every read and write of the settings then raises FileError
    // with that cause, and whoever else reads the store asks here first.
    static bool storeIsUsable(QString* cause = nullptr);

    // The per-user key that protects NhicPassWord: a file readable by the user alone, next to the
    // store unless set here (an empty path switches back).
    static void setKeyFile(const QString& path);
    static QString keyFile();

    // Generic access by property, with the property's rules.
    QString readText(Prop p) const;
    qint32 readNumber(Prop p) const;
    void writeText(Prop p, const QString& value) const;
    void writeNumber(Prop p, qint32 value) const;

#define EDI060_USER_SETTING_ACCESSORS_Text(name)                                                   \
    QString name() const {                                                                         \
        return readText(Prop::name);                                                               \
    }                                                                                              \
    void set##name(const QString& strNew) const {                                                  \
        writeText(Prop::name, strNew);                                                             \
    }
#define EDI060_USER_SETTING_ACCESSORS_Int16(name)                                                  \
    qint16 name() const {                                                                          \
        return static_cast<qint16>(readNumber(Prop::name));                                        \
    }                                                                                              \
    void set##name(qint16 intNew) const {                                                          \
        writeNumber(Prop::name, intNew);                                                           \
    }
#define EDI060_USER_SETTING_ACCESSORS_Int32(name)                                                  \
    qint32 name() const {                                                                          \
        return readNumber(Prop::name);                                                             \
    }                                                                                              \
    void set##name(qint32 lngNew) const {                                                          \
        writeNumber(Prop::name, lngNew);                                                           \
    }
#define EDI060_USER_SETTING_ACCESSORS(name, key, section, type, rule, def)                         \
    EDI060_USER_SETTING_ACCESSORS_##type(name)

    // NhicPassWord() gives the plain password in memory only; it is stored protected
    // (libsodium secretbox under the per-user key). A plain value found in the store is returned
    // and stored again protected; a protected value that cannot be recovered reads as "".
    EDI060_USER_SETTINGS(EDI060_USER_SETTING_ACCESSORS)

#undef EDI060_USER_SETTING_ACCESSORS
#undef EDI060_USER_SETTING_ACCESSORS_Text
#undef EDI060_USER_SETTING_ACCESSORS_Int16
#undef EDI060_USER_SETTING_ACCESSORS_Int32

    // The conversions of the integer reads, for the rules above.
    static qint32 strictNumber(const QString& text, Type type);
    static qint32 lenientNumber(const QString& text, Type type);
};
