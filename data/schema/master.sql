-- Clinic main database (master.db, connection cnMaster).
-- Patients, day receipts, treatment records with their herb and point rows,
-- monthly disease lists, monthly claim notes, clinic-wide settings and the
-- chart notes and pictures of the clinic product.
--
-- Conventions: dates are TEXT "YYYY-MM-DD", times TEXT "HH:MM", flags INTEGER
-- 1/0 (read as set when non-zero), money INTEGER won, single and double
-- precision values REAL. Names and codes compare without regard to case.

-- Patients. Rows come from the host, the claim module never inserts or deletes one.
CREATE TABLE Customer (
    Customer_PK INTEGER PRIMARY KEY AUTOINCREMENT,
    sn TEXT COLLATE NOCASE,
    name TEXT COLLATE NOCASE,
    ssn1 TEXT,
    ssn2 TEXT,
    sex INTEGER,
    birth TEXT,
    solar INTEGER,
    zipcode TEXT,
    address TEXT,
    tel TEXT,
    cell TEXT,
    reg_date TEXT,
    reserve TEXT,
    recent TEXT,
    insu_type TEXT,
    insu_boho_type TEXT,
    insu_symbol TEXT,
    insu_no TEXT,
    insu_owner TEXT,
    insu_name TEXT,
    insu_relation TEXT,
    insu_new INTEGER,
    const4 TEXT,
    const8 TEXT,
    constungibefore TEXT,
    constungiafter TEXT,
    bloodtype TEXT,
    bloodpressuremax INTEGER,
    bloodpressuremin INTEGER,
    pulse INTEGER,
    height REAL,
    weight REAL,
    bodystyle TEXT,
    MAINDISEASE TEXT,
    NOTEFORDOC TEXT,
    NOTEFORNURSE TEXT,
    MainDoctor TEXT,
    VIP TEXT,
    SUGGEST TEXT,
    JOB TEXT,
    regFamily INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX IX_Customer_sn ON Customer (sn);

CREATE INDEX IX_Customer_name ON Customer (name);

CREATE INDEX IX_Customer_regFamily ON Customer (regFamily);

-- Day receipts: one row per patient and visit date, written by the fee calculator.
-- v_ columns hold the outpatient-rate part (Treat_Type 0), i_ columns the
-- inpatient-rate part (Treat_Type 1). VERSION: 1 written by the fee calculator,
-- 2 the recalculation mark of the month, Null when never set.
CREATE TABLE Receipt (
    Receipt_PK INTEGER PRIMARY KEY AUTOINCREMENT,
    Customer_PK INTEGER NOT NULL,
    Customer_Name TEXT COLLATE NOCASE,
    TxDate TEXT NOT NULL,
    Bonin_Money INTEGER DEFAULT 0,
    CheongGu_Money INTEGER DEFAULT 0,
    Handicap_Money INTEGER DEFAULT 0,
    General_Money INTEGER DEFAULT 0,
    Calcu_NotAdd INTEGER DEFAULT 0,
    Calcu_Add INTEGER DEFAULT 0,
    Calcu_Type TEXT COLLATE NOCASE DEFAULT '',
    HandWrite INTEGER DEFAULT 0,
    SN TEXT COLLATE NOCASE,
    v_Bonin INTEGER DEFAULT 0,
    v_CheongGu INTEGER DEFAULT 0,
    v_Handicap INTEGER DEFAULT 0,
    v_NotAdd INTEGER DEFAULT 0,
    v_Add INTEGER DEFAULT 0,
    v_CalcuType TEXT COLLATE NOCASE DEFAULT '0',
    i_Bonin INTEGER DEFAULT 0,
    i_CheongGu INTEGER DEFAULT 0,
    i_Handicap INTEGER DEFAULT 0,
    i_NotAdd INTEGER DEFAULT 0,
    i_Add INTEGER DEFAULT 0,
    i_CalcuType TEXT COLLATE NOCASE DEFAULT '0',
    VERSION INTEGER,
    MisuMoney INTEGER DEFAULT 0
);

CREATE INDEX IX_Receipt_Customer_TxDate ON Receipt (Customer_PK, TxDate);

CREATE INDEX IX_Receipt_TxDate ON Receipt (TxDate);

-- Treatment items of a visit. IsDrug: 1 herbal drug item (herb rows in SubDetail),
-- 2 acupuncture item (point rows), 3 other. BoninPercent: 0, 20 or 100.
CREATE TABLE Detail (
    Detail_PK INTEGER PRIMARY KEY AUTOINCREMENT,
    Customer_PK INTEGER NOT NULL,
    SN TEXT COLLATE NOCASE,
    TxDate TEXT NOT NULL,
    TxTime TEXT,
    TxItem TEXT,
    DxName TEXT COLLATE NOCASE,
    PxCode TEXT COLLATE NOCASE,
    PxName TEXT COLLATE NOCASE,
    TxCount INTEGER,
    InsuYes INTEGER,
    InsuDone INTEGER,
    TxDoctor TEXT COLLATE NOCASE,
    InsuCode TEXT COLLATE NOCASE,
    IsDrug INTEGER,
    TxMoney INTEGER,
    DayTu REAL,
    ChimETCTag INTEGER DEFAULT 0,
    BoninPercent INTEGER DEFAULT 0,
    IsYakChim INTEGER DEFAULT 0,
    ChupSu INTEGER,
    PakSu INTEGER,
    Weight INTEGER,
    ETCNote TEXT,
    EatDirection TEXT,
    PrintNote1 TEXT,
    PrintNote2 TEXT
);

CREATE INDEX IX_Detail_Customer_TxDate ON Detail (Customer_PK, TxDate);

CREATE INDEX IX_Detail_TxDate ON Detail (TxDate);

CREATE INDEX IX_Detail_SN ON Detail (SN, DxName);

-- Herb rows (herbal drug items) or point rows (acupuncture items) of one Detail row.
CREATE TABLE SubDetail (
    SubDetail_PK INTEGER PRIMARY KEY AUTOINCREMENT,
    Detail_PK INTEGER NOT NULL,
    Customer_PK INTEGER,
    DrugName TEXT COLLATE NOCASE,
    DrugWeight REAL,
    DrugUnit TEXT,
    DrugHand TEXT,
    PointName TEXT COLLATE NOCASE,
    PointBosa TEXT
);

CREATE INDEX IX_SubDetail_Detail ON SubDetail (Detail_PK);

CREATE INDEX IX_SubDetail_Customer ON SubDetail (Customer_PK);

-- Free claim note per patient and claim month.
CREATE TABLE EDINote (
    EDINote_PK INTEGER PRIMARY KEY AUTOINCREMENT,
    Customer_PK INTEGER NOT NULL,
    Year INTEGER NOT NULL,
    Month INTEGER NOT NULL,
    EDINote TEXT DEFAULT ''
);

CREATE INDEX IX_EDINote_Customer_Month ON EDINote (Customer_PK, Year, Month);

-- Disease list of a patient and claim month. IDX_Main "M" marks a main disease.
CREATE TABLE t_InsuDisease (
    IDX_PK INTEGER PRIMARY KEY AUTOINCREMENT,
    IDX_Customer_PK INTEGER NOT NULL,
    IDX_Year INTEGER NOT NULL,
    IDX_Month INTEGER NOT NULL,
    IDX_DxName TEXT COLLATE NOCASE,
    IDX_DxCode TEXT COLLATE NOCASE,
    IDX_DxKwaMok TEXT,
    IDX_TukJung TEXT,
    IDX_SangHae TEXT,
    IDX_StartDate TEXT,
    IDX_DateCount TEXT,
    IDX_Main TEXT,
    IDX_Order INTEGER DEFAULT 0
);

CREATE INDEX IX_t_InsuDisease_Customer_Month ON t_InsuDisease (IDX_Customer_PK, IDX_Year, IDX_Month);

-- Clinic-wide settings, one row per key.
CREATE TABLE t_HospSetup (
    HS_KEY TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
    HS_Value TEXT
);

-- Free chart notes per patient and visit date.
CREATE TABLE DetailComment (
    DetailComment_PK INTEGER PRIMARY KEY AUTOINCREMENT,
    Customer_PK INTEGER NOT NULL,
    TxDate TEXT NOT NULL,
    Comment1 TEXT DEFAULT '',
    Comment2 TEXT DEFAULT ''
);

CREATE INDEX IX_DetailComment_Customer_TxDate ON DetailComment (Customer_PK, TxDate);

-- Visit pictures per patient and visit date: one compressed bitmap per slot
-- column Picture1 to Picture8, Null or zero length means an empty slot.
CREATE TABLE DetailPicture (
    DetailPicture_PK INTEGER PRIMARY KEY AUTOINCREMENT,
    Customer_PK INTEGER NOT NULL,
    TxDate TEXT NOT NULL,
    Picture1 BLOB,
    Picture2 BLOB,
    Picture3 BLOB,
    Picture4 BLOB,
    Picture5 BLOB,
    Picture6 BLOB,
    Picture7 BLOB,
    Picture8 BLOB
);

CREATE INDEX IX_DetailPicture_Customer_TxDate ON DetailPicture (Customer_PK, TxDate);

-- Chart images with their annotation data.
CREATE TABLE ChartImage (
    Image_PK INTEGER PRIMARY KEY AUTOINCREMENT,
    Customer_PK INTEGER NOT NULL,
    CreateDate TEXT NOT NULL,
    CreatImage BLOB,
    CreatAnnot BLOB
);

CREATE INDEX IX_ChartImage_Customer_Date ON ChartImage (Customer_PK, CreateDate, Image_PK);

-- Host tables reached only through their patient column (patient removal).
CREATE TABLE Transaction_TB (
    trans_PK INTEGER PRIMARY KEY AUTOINCREMENT,
    trans_Customer_PK INTEGER NOT NULL,
    trans_Date TEXT,
    trans_Money INTEGER DEFAULT 0,
    trans_Note TEXT
);

CREATE INDEX IX_Transaction_TB_Customer ON Transaction_TB (trans_Customer_PK);

CREATE TABLE Reservation (
    Res_PK INTEGER PRIMARY KEY AUTOINCREMENT,
    Res_Customer_PK INTEGER NOT NULL,
    Res_Date TEXT,
    Res_Time TEXT,
    Res_Note TEXT
);

CREATE INDEX IX_Reservation_Customer ON Reservation (Res_Customer_PK);
