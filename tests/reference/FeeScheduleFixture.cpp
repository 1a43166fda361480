/*
 * Builds two temporary databases from their schema files, seeds them with fixed rows, and
 * implements a scoped swap of the module-wide connections. The constructor creates both databases
 * in its initializer list before filling them. ModuleConnections saves the current globals in its
 * initializer list, installs the given handles, and puts the saved ones back in its destructor.
 * Instances that are nested therefore unwind in reverse order.
 */
#include "FeeScheduleFixture.h"

#include "startup/modGlobal.h"

// The schema paths are relative to the source tree. The unique_ptr members give each fixture its
// own pair of databases.
FeeScheduleFixture::FeeScheduleFixture()
    : m_insuPx(std::make_unique<TempDatabase>(QStringLiteral("data/schema/insupx.sql"))),
      m_insuUsPx(std::make_unique<TempDatabase>(QStringLiteral("data/schema/insuuspx.sql"))) {
    // Apostrophes are doubled inside SQL literals, and fromUtf8 keeps the Korean text intact. The
    // data includes deliberate quirks: the row (1, 1, 'K01') enters InsuDisease2Point twice, the
    // link to 'ZZZ99' has no InsuPx row, code 16303 has two consecutive yearly periods, 'NULL1'
    // has a Null price, and B002 is inserted before B001.
    m_insuPx->exec(QString::fromUtf8(R"SQL(
INSERT INTO InsuDisease VALUES ('K01', '감기', '感氣', 0, '80', 1, 0, 1, 0, 1, 0);
INSERT INTO InsuDisease VALUES ('K02', 'O''Brien 증후군', 'O''Brien', 1, '85', 0, NULL, 1, 1, 0, 1);
INSERT INTO InsuDisease VALUES ('K03', '요통', '腰痛', NULL, '99', 0, 0, 0, 0, 0, 0);
INSERT INTO InsuDisease VALUES ('K04', 'Migraine', NULL, NULL, NULL, 0, 0, 0, 0, 0, 0);
INSERT INTO InsuDiseaseOld VALUES ('K01', 0, 1, 0, 1, 0, 1);
INSERT INTO InsuPoint VALUES (1, '합곡', 'P001');
INSERT INTO InsuPoint VALUES (2, '족삼리', 'P002');
INSERT INTO InsuPoint VALUES (3, 'O''Point', 'P003');
INSERT INTO InsuPoint VALUES (4, '', 'P004');
INSERT INTO InsuPoint VALUES (5, '백회', 'P005');
INSERT INTO InsuPoint VALUES (6, 'Hegu', 'P006');
INSERT INTO InsuPoint VALUES (7, '곡지', 'P007');
INSERT INTO InsuKeongHeol2Point VALUES (1, 1, '합곡', '상지');
INSERT INTO InsuKeongHeol2Point VALUES (2, 2, '족삼리', '하지');
INSERT INTO InsuKeongHeol2Point VALUES (5, 1, '백회', '두부');
INSERT INTO InsuKeongHeol2Point VALUES (3, 2, 'O''Point', '하지');
INSERT INTO InsuDisease2Point VALUES (1, 1, 'K01');
INSERT INTO InsuDisease2Point VALUES (1, 1, 'K01');
INSERT INTO InsuDisease2Point VALUES (5, 1, 'K02');
INSERT INTO InsuDisease2Point VALUES (2, 3, 'K01');
INSERT INTO InsuDisease2Point VALUES (7, 3, 'K02');
INSERT INTO InsuDisease2PointOld VALUES (5, 3, 'K01');
INSERT INTO InsuPx VALUES ('40011', '침술', 0);
INSERT INTO InsuPx VALUES ('B002', 'O''Px탕', 1);
INSERT INTO InsuPx VALUES ('B001', '갈근탕', 1);
INSERT INTO InsuDisease2Px VALUES ('40011', 'K01');
INSERT INTO InsuDisease2Px VALUES ('B001', 'K01');
INSERT INTO InsuDisease2Px VALUES ('ZZZ99', 'K01');
INSERT INTO InsuSanjung VALUES ('16303', 1000, '2001-01-01', '2001-12-31');
INSERT INTO InsuSanjung VALUES ('16303', 2000, '2002-01-01', '2002-12-31');
INSERT INTO InsuSanjung VALUES ('16300', 900, '2002-01-01', '2002-12-31');
INSERT INTO InsuSanjung VALUES ('NULL1', NULL, '2001-01-01', '2010-12-31');
INSERT INTO InsuYakSanjung VALUES ('B001', 5300.5, '2001-01-01', '2001-12-31');
INSERT INTO SemiInsuSanjung VALUES ('S1', 700, '2001-01-01', '2001-12-31');
INSERT INTO TreatMaterial VALUES ('M1', '거즈', 300, '2001-01-01', '2001-12-31');
INSERT INTO TreatMaterial VALUES ('M1', '거즈', 350, '2002-01-01', '2002-12-31');
INSERT INTO TreatMaterial VALUES ('M2', '붕대', NULL, '2001-01-01', '2001-12-31');
INSERT INTO VERSION VALUES ('2004.07');
INSERT INTO InsuYakEx VALUES ('E1', '갈근', 12.5, 0.5);
INSERT INTO InsuYakEx VALUES ('E2', '마황', NULL, NULL);
INSERT INTO InsuYakEx VALUES ('E3', NULL, 20, 2);
INSERT INTO InsuYakBaseDefi VALUES ('B001', 'E2', '마황', 1.5, 2);
INSERT INTO InsuYakBaseDefi VALUES ('B001', 'E1', '갈근', 0.1, 1);
INSERT INTO InsuYakBaseDefi VALUES ('B001', 'E3', NULL, NULL, 3);
)SQL"));
    // Explicit column lists fix the value order. JY_Invisible takes the values '0', '1', Null and
    // 'x'. BasePxCode refers to an existing prescription, blanks, an absent 'B404', and an empty
    // string. Only 12 has UsPxDefi lines.
    m_insuUsPx->exec(QString::fromUtf8(R"SQL(
INSERT INTO t_JunYong (JY_Serial, JY_Name, JY_Sanchul, JY_12Gubun, JY_Hang, JY_Mok, JY_Danga, JY_Invisible)
    VALUES (1, '부항', '부항술', '2', '04', '01', 1200, '0');
INSERT INTO t_JunYong (JY_Serial, JY_Name, JY_Sanchul, JY_12Gubun, JY_Hang, JY_Mok, JY_Danga, JY_Invisible)
    VALUES (2, '숨김', '숨김명', '1', '01', '02', 300, '1');
INSERT INTO t_JunYong (JY_Serial, JY_Name, JY_Sanchul, JY_12Gubun, JY_Hang, JY_Mok, JY_Danga, JY_Invisible)
    VALUES (3, 'Null 준용', NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO t_JunYong (JY_Serial, JY_Name, JY_Sanchul, JY_12Gubun, JY_Hang, JY_Mok, JY_Danga, JY_Invisible)
    VALUES (4, '기타', '기타명', '2', '04', '03', 10, 'x');
INSERT INTO UsPxMaster (UsPxSerial, UsPxName, TxMoney, Gubun, UsPxNote, BasePxCode, Invisible)
    VALUES (12, '가미갈근탕', 6400, '1', '', 'B001', 0);
INSERT INTO UsPxMaster (UsPxSerial, UsPxName, TxMoney, Gubun, UsPxNote, BasePxCode, Invisible)
    VALUES (13, 'O''Mix', 3000, '2', NULL, '   ', 0);
INSERT INTO UsPxMaster (UsPxSerial, UsPxName, TxMoney, Gubun, UsPxNote, BasePxCode, Invisible)
    VALUES (14, '숨긴처방', NULL, '1', NULL, 'B404', 1);
INSERT INTO UsPxMaster (UsPxSerial, UsPxName, TxMoney, Gubun, UsPxNote, BasePxCode, Invisible)
    VALUES (1234, '사자리', 100, '2', NULL, '', 0);
INSERT INTO UsPxDefi VALUES (12, 'E2', '마황', -1, 2);
INSERT INTO UsPxDefi VALUES (12, 'E1', '갈근', 2, 1);
INSERT INTO UsPxDefi VALUES (12, 'E3', NULL, NULL, 3);
)SQL"));
}

// The old handles are copied before the assignments, so the destructor can restore them.
ModuleConnections::ModuleConnections(QSqlDatabase insuPx, QSqlDatabase insuUsPx)
    : m_oldInsuPx(modGlobal::cnInsuPx), m_oldInsuUsPx(modGlobal::cnInsuUsPx) {
    modGlobal::cnInsuPx = insuPx;
    modGlobal::cnInsuUsPx = insuUsPx;
}

// Restores the handles that were current at construction, undoing the swap even when a test fails
// part way.
ModuleConnections::~ModuleConnections() {
    modGlobal::cnInsuPx = m_oldInsuPx;
    modGlobal::cnInsuUsPx = m_oldInsuUsPx;
}
