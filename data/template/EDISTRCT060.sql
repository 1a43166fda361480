-- Claim-database template (EDISTRCT060.MDB): the eleven claim tables, all empty.
-- The temporary claim database EDITEMP.MDB and every claim database are copies
-- of it.
--
-- COLUMN ORDER IS A CONTRACT. The claim-database writer copies rows from the
-- temporary claim database into a claim database by column position, so the
-- order of the columns of every table below must never change: add new
-- columns at the end of a table only.
--
-- K010, K0201, K0202, K0203 and K0204 list the fields of their claim-file
-- records first, in record order, then their working columns. Number fields of
-- a claim file are NOT NULL DEFAULT 0 (a Null in a number field stops the
-- claim-file conversion), text fields default to the empty text.
--
-- Conventions: dates of the staging tables TEXT "YYYY-MM-DD", times TEXT
-- "HH:MM", flags INTEGER 1/0, money INTEGER won, single and double precision
-- values REAL. Unit prices and daily doses are stored in hundredths.

-- Claim sheet, one row, becomes the claim file H010.
CREATE TABLE K010 (
    서식버전 TEXT DEFAULT '',
    명세서서식버전 TEXT DEFAULT '',
    청구번호 TEXT DEFAULT '',
    서식번호 TEXT DEFAULT '',
    보험자종별구분 TEXT DEFAULT '',
    요양기관기호 TEXT DEFAULT '',
    수신기관 TEXT DEFAULT '',
    청구구분 TEXT DEFAULT '',
    청구단위구분 TEXT DEFAULT '',
    진료구분 TEXT DEFAULT '',
    진료분야구분 TEXT DEFAULT '',
    진료형태 TEXT DEFAULT '',
    진료년월 TEXT DEFAULT '',
    건수 INTEGER NOT NULL DEFAULT 0,
    요양급여비용총액 INTEGER NOT NULL DEFAULT 0,
    본인일부부담금 INTEGER NOT NULL DEFAULT 0,
    청구액 INTEGER NOT NULL DEFAULT 0,
    장애인의료비 INTEGER NOT NULL DEFAULT 0,
    건수계 INTEGER NOT NULL DEFAULT 0,
    요양급여비용총계 INTEGER NOT NULL DEFAULT 0,
    본인일부부담금계 INTEGER NOT NULL DEFAULT 0,
    본인부담상한액초과금 INTEGER NOT NULL DEFAULT 0,
    청구액계 INTEGER NOT NULL DEFAULT 0,
    장애인의료비계 INTEGER NOT NULL DEFAULT 0,
    청구인성명 TEXT DEFAULT '',
    작성자성명 TEXT DEFAULT '',
    작성자주민등록번호 TEXT DEFAULT '',
    검사승인번호 TEXT DEFAULT '',
    대행청구단체 TEXT DEFAULT '',
    참조란 TEXT DEFAULT '',
    청구일자 TEXT DEFAULT '',
    진료일수 INTEGER NOT NULL DEFAULT 0,
    진료의사수 INTEGER NOT NULL DEFAULT 0,
    차등지수 INTEGER NOT NULL DEFAULT 0,
    차등수가청구액 INTEGER NOT NULL DEFAULT 0
);

-- Statement heads, one per patient, payer category (EDI_Calcu_Type) and rate
-- part (Treat_Type), becomes the claim file K020.1. 가산율 is a percentage.
CREATE TABLE K0201 (
    청구번호 TEXT DEFAULT '',
    명세서일련번호 TEXT DEFAULT '',
    서식번호 TEXT DEFAULT '',
    요양기관기호 TEXT DEFAULT '',
    사업장기호 TEXT DEFAULT '',
    의료보호종별구분 TEXT DEFAULT '',
    공상등구분 TEXT DEFAULT '',
    정액정율구분 TEXT DEFAULT '',
    청구구분코드 TEXT DEFAULT '',
    청구구분접수번호 TEXT DEFAULT '',
    청구구분명세서일련번호 TEXT DEFAULT '',
    청구구분사유코드 TEXT DEFAULT '',
    청구구분입원개시일 TEXT DEFAULT '',
    세대주성명 TEXT DEFAULT '',
    증번호 TEXT DEFAULT '',
    수진자성명 TEXT DEFAULT '',
    의료보호기관승인번호 TEXT DEFAULT '',
    수진자주민등록번호 TEXT DEFAULT '',
    당월요양일수 INTEGER NOT NULL DEFAULT 0,
    입원일수 INTEGER NOT NULL DEFAULT 0,
    총내원일수 INTEGER NOT NULL DEFAULT 0,
    초진횟수 INTEGER NOT NULL DEFAULT 0,
    재진횟수 INTEGER NOT NULL DEFAULT 0,
    초진야간공휴횟수 INTEGER NOT NULL DEFAULT 0,
    재진야간공휴횟수 INTEGER NOT NULL DEFAULT 0,
    내원일 TEXT DEFAULT '',
    진료결과 TEXT DEFAULT '',
    기본진료약제소계 INTEGER NOT NULL DEFAULT 0,
    진료행위소계 INTEGER NOT NULL DEFAULT 0,
    가산금액 INTEGER NOT NULL DEFAULT 0,
    요양급여비용총액 INTEGER NOT NULL DEFAULT 0,
    본인일부부담금 INTEGER NOT NULL DEFAULT 0,
    청구액 INTEGER NOT NULL DEFAULT 0,
    대불신청금 INTEGER NOT NULL DEFAULT 0,
    장애인의료비 INTEGER NOT NULL DEFAULT 0,
    가산율 REAL NOT NULL DEFAULT 0,
    참조란 TEXT DEFAULT '',
    EDI_Order INTEGER NOT NULL DEFAULT 0,
    EDI_Customer_PK INTEGER,
    EDI_Calcu_Type TEXT COLLATE NOCASE DEFAULT '',
    EDI_Select INTEGER NOT NULL DEFAULT 1,
    Treat_Type INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX IX_K0201_Serial ON K0201 (명세서일련번호);

CREATE INDEX IX_K0201_Identity ON K0201 (EDI_Customer_PK, EDI_Calcu_Type, Treat_Type);

-- Statement diagnoses, the main diagnosis of a statement first, becomes the
-- claim file K020.2. 요양개시일 is "YYYYMMDD".
CREATE TABLE K0202 (
    청구번호 TEXT DEFAULT '',
    명세서일련번호 TEXT DEFAULT '',
    상병분류기호 TEXT DEFAULT '',
    요양개시일 TEXT DEFAULT '',
    상해외인 TEXT DEFAULT '',
    특정기호 TEXT DEFAULT '',
    진료과목 TEXT DEFAULT '',
    요양일수 INTEGER NOT NULL DEFAULT 0,
    DxName TEXT COLLATE NOCASE DEFAULT '',
    Calcu_Type TEXT COLLATE NOCASE DEFAULT '',
    Treat_Type INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX IX_K0202_Serial ON K0202 (명세서일련번호);

-- Claimed treatment lines, numbered per statement, becomes the claim file K020.3.
-- 투여횟수 (daily dose) and 단가 (unit price) are whole numbers in hundredths.
CREATE TABLE K0203 (
    청구번호 TEXT DEFAULT '',
    명세서일련번호 TEXT DEFAULT '',
    항번호 TEXT DEFAULT '',
    목번호 TEXT DEFAULT '',
    줄번호 TEXT DEFAULT '',
    코드구분 TEXT COLLATE NOCASE DEFAULT '',
    타입12구분 TEXT DEFAULT '',
    코드 TEXT COLLATE NOCASE DEFAULT '',
    준용명 TEXT DEFAULT '',
    변경일자 TEXT DEFAULT '',
    투여횟수 REAL NOT NULL DEFAULT 0,
    실시횟수 REAL NOT NULL DEFAULT 0,
    단가 REAL NOT NULL DEFAULT 0,
    금액 INTEGER NOT NULL DEFAULT 0,
    가감등구분 TEXT DEFAULT '',
    확인코드 TEXT COLLATE NOCASE DEFAULT '',
    PxName TEXT COLLATE NOCASE DEFAULT '',
    ContentsName TEXT COLLATE NOCASE DEFAULT '',
    Treat_Type INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX IX_K0203_Serial_Line ON K0203 (명세서일련번호, 줄번호);

-- Grouped raw treatment lines per statement, before the prescriptions of the
-- clinic are expanded. Not sent. Same columns as K0203.
CREATE TABLE K0203_C (
    청구번호 TEXT DEFAULT '',
    명세서일련번호 TEXT DEFAULT '',
    항번호 TEXT DEFAULT '',
    목번호 TEXT DEFAULT '',
    줄번호 TEXT DEFAULT '',
    코드구분 TEXT COLLATE NOCASE DEFAULT '',
    타입12구분 TEXT DEFAULT '',
    코드 TEXT COLLATE NOCASE DEFAULT '',
    준용명 TEXT DEFAULT '',
    변경일자 TEXT DEFAULT '',
    투여횟수 REAL NOT NULL DEFAULT 0,
    실시횟수 REAL NOT NULL DEFAULT 0,
    단가 REAL NOT NULL DEFAULT 0,
    금액 INTEGER NOT NULL DEFAULT 0,
    가감등구분 TEXT DEFAULT '',
    확인코드 TEXT COLLATE NOCASE DEFAULT '',
    PxName TEXT COLLATE NOCASE DEFAULT '',
    ContentsName TEXT COLLATE NOCASE DEFAULT '',
    Treat_Type INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX IX_K0203_C_Serial_Line ON K0203_C (명세서일련번호, 줄번호);

-- Special notes of statements (줄번호 four blanks) and lines, becomes the claim
-- file K020.4. ISAuto "1" made by the builder, "0" typed, ISHidden "1" made
-- anew at every claim-file run and never shown. K0204_PK is assigned by the
-- database in increasing order, the note grids sort by it.
CREATE TABLE K0204 (
    청구번호 TEXT DEFAULT '',
    명세서일련번호 TEXT DEFAULT '',
    발생단위구분 TEXT DEFAULT '',
    줄번호 TEXT DEFAULT '',
    특정내역구분 TEXT DEFAULT '',
    특정내역 TEXT DEFAULT '',
    ISAuto TEXT NOT NULL DEFAULT '0',
    ISHidden TEXT NOT NULL DEFAULT '0',
    K0204_PK INTEGER PRIMARY KEY AUTOINCREMENT
);

CREATE INDEX IX_K0204_Serial_Line ON K0204 (명세서일련번호, 줄번호, ISHidden);

-- Staged visits: one row per visit day and rate part (Treat_Type 0
-- outpatient-rate part, 1 inpatient-rate part). TxTime "12:00" means no
-- particular time.
CREATE TABLE T_Alpha (
    Customer_PK INTEGER,
    Calcu_Type TEXT COLLATE NOCASE DEFAULT '',
    TxDate TEXT,
    Treat_Type INTEGER NOT NULL DEFAULT 0,
    Bonin_Money INTEGER DEFAULT 0,
    CheongGu_Money INTEGER DEFAULT 0,
    Handicap_Money INTEGER DEFAULT 0,
    Calcu_NotAdd INTEGER DEFAULT 0,
    Calcu_Add INTEGER DEFAULT 0,
    TxCount INTEGER DEFAULT 0,
    TxTime TEXT DEFAULT ''
);

CREATE INDEX IX_T_Alpha_Identity ON T_Alpha (Customer_PK, Calcu_Type, Treat_Type);

-- Staged diagnoses: one row per statement identity, visit date and diagnosis name.
CREATE TABLE T_Beta (
    Customer_PK INTEGER,
    Calcu_Type TEXT COLLATE NOCASE DEFAULT '',
    TxDate TEXT,
    Treat_Type INTEGER NOT NULL DEFAULT 0,
    DxName TEXT COLLATE NOCASE DEFAULT '',
    DxCode TEXT COLLATE NOCASE DEFAULT '',
    JinRyoKwaMok TEXT DEFAULT ''
);

CREATE INDEX IX_T_Beta_Identity ON T_Beta (Customer_PK, Calcu_Type, Treat_Type);

-- Staged treatment lines with their classification and acupuncture points.
CREATE TABLE T_Gamma (
    Customer_PK INTEGER,
    Calcu_Type TEXT COLLATE NOCASE DEFAULT '',
    TxDate TEXT,
    Detail_PK INTEGER,
    InsuYes INTEGER DEFAULT 0,
    InsuCode TEXT COLLATE NOCASE DEFAULT '',
    DxName TEXT COLLATE NOCASE DEFAULT '',
    PxName TEXT COLLATE NOCASE DEFAULT '',
    TxCount INTEGER DEFAULT 0,
    DAYTU REAL DEFAULT 0,
    IsDrug INTEGER DEFAULT 0,
    TxMoney INTEGER DEFAULT 0,
    ContentsName TEXT COLLATE NOCASE DEFAULT '',
    ContentsCode TEXT COLLATE NOCASE DEFAULT '',
    항번호 TEXT DEFAULT '',
    목번호 TEXT DEFAULT '',
    코드구분 TEXT COLLATE NOCASE DEFAULT '',
    타입12구분 TEXT DEFAULT '',
    TxTime TEXT DEFAULT '',
    BoninPercent INTEGER DEFAULT 0,
    Treat_Type INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX IX_T_Gamma_Identity ON T_Gamma (Customer_PK, Calcu_Type, Treat_Type);

-- Staged patients with the statement sort key EDI_OrderKey. A claim database
-- holds a patient once for every selected statement, so Customer_PK is not unique.
CREATE TABLE T_Master (
    Customer_PK INTEGER,
    sn TEXT COLLATE NOCASE DEFAULT '',
    name TEXT COLLATE NOCASE DEFAULT '',
    ssn1 TEXT DEFAULT '',
    ssn2 TEXT DEFAULT '',
    insu_symbol TEXT DEFAULT '',
    insu_name TEXT DEFAULT '',
    insu_no TEXT DEFAULT '',
    insu_owner TEXT DEFAULT '',
    insu_new INTEGER,
    insu_type TEXT DEFAULT '',
    insu_boho_type TEXT DEFAULT '',
    EDI_OrderKey INTEGER DEFAULT 0
);

CREATE INDEX IX_T_Master_Customer ON T_Master (Customer_PK);

-- Template identification only, nothing reads or writes it on the way of a claim.
CREATE TABLE T_Version (
    FormVersion TEXT DEFAULT '060',
    Revision INTEGER DEFAULT 1,
    Note TEXT DEFAULT ''
);
