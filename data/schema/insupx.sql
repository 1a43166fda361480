-- Insurance fee schedule (insupx.db, connection cnInsuPx). Read-only to the
-- claim module: diseases, acupuncture points, procedures and base
-- prescriptions, dated prices, treatment materials, insured herbal extracts
-- and the composition of the base prescriptions.
--
-- Conventions: validity periods are TEXT "YYYY-MM-DD", both ends included,
-- flags INTEGER 1/0, prices REAL won (read as single precision). Codes and
-- names compare without regard to case. Codes and names are not forced to
-- be unique: a lookup takes the first row in key (rowid) order.

-- Diseases under the current rules.
CREATE TABLE InsuDisease (
    DxCode TEXT NOT NULL COLLATE NOCASE,
    DxName TEXT COLLATE NOCASE,
    DxNameHanJa TEXT,
    IsInvalidInsu INTEGER,
    JinRyoKwaMok TEXT,
    AnWa INTEGER,
    BiGang INTEGER,
    BokGang INTEGER,
    KwanJeol INTEGER,
    ChukChu INTEGER,
    TuJa INTEGER
);

CREATE INDEX IX_InsuDisease_DxCode ON InsuDisease (DxCode);

CREATE INDEX IX_InsuDisease_DxName ON InsuDisease (DxName);

-- The six disease flags under the earlier rules.
CREATE TABLE InsuDiseaseOld (
    DxCode TEXT NOT NULL COLLATE NOCASE,
    AnWa INTEGER,
    BiGang INTEGER,
    BokGang INTEGER,
    KwanJeol INTEGER,
    ChukChu INTEGER,
    TuJa INTEGER
);

CREATE INDEX IX_InsuDiseaseOld_DxCode ON InsuDiseaseOld (DxCode);

-- Acupuncture points.
CREATE TABLE InsuPoint (
    Point_PK INTEGER PRIMARY KEY,
    PointName TEXT COLLATE NOCASE,
    PointCode TEXT COLLATE NOCASE
);

CREATE INDEX IX_InsuPoint_PointName ON InsuPoint (PointName);

CREATE INDEX IX_InsuPoint_PointCode ON InsuPoint (PointCode);

-- Part of each point: a part number by point key, a part text by point name.
CREATE TABLE InsuKeongHeol2Point (
    PointNo INTEGER NOT NULL,
    Part INTEGER,
    경혈 TEXT COLLATE NOCASE,
    구분 TEXT
);

CREATE INDEX IX_InsuKeongHeol2Point_PointNo ON InsuKeongHeol2Point (PointNo);

CREATE INDEX IX_InsuKeongHeol2Point_Name ON InsuKeongHeol2Point (경혈);

-- Points allowed per point category (Id) and disease, current rules.
CREATE TABLE InsuDisease2Point (
    PointNo INTEGER NOT NULL,
    Id INTEGER NOT NULL,
    DxCode TEXT COLLATE NOCASE
);

CREATE INDEX IX_InsuDisease2Point_Id_Dx ON InsuDisease2Point (Id, DxCode, PointNo);

-- The same under the earlier rules.
CREATE TABLE InsuDisease2PointOld (
    PointNo INTEGER NOT NULL,
    Id INTEGER NOT NULL,
    DxCode TEXT COLLATE NOCASE
);

CREATE INDEX IX_InsuDisease2PointOld_Id_Dx ON InsuDisease2PointOld (Id, DxCode, PointNo);

-- Procedures and base prescriptions (IsDrug 1 marks a base prescription).
CREATE TABLE InsuPx (
    PxCode TEXT NOT NULL COLLATE NOCASE,
    PxName TEXT COLLATE NOCASE,
    IsDrug INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX IX_InsuPx_PxCode ON InsuPx (PxCode);

CREATE INDEX IX_InsuPx_PxName ON InsuPx (PxName);

-- Procedures allowed per disease.
CREATE TABLE InsuDisease2Px (
    PxCode TEXT NOT NULL COLLATE NOCASE,
    DxCode TEXT NOT NULL COLLATE NOCASE
);

CREATE INDEX IX_InsuDisease2Px_PxCode ON InsuDisease2Px (PxCode, DxCode);

CREATE INDEX IX_InsuDisease2Px_DxCode ON InsuDisease2Px (DxCode);

-- Procedure prices by validity period.
CREATE TABLE InsuSanjung (
    Code TEXT NOT NULL COLLATE NOCASE,
    TxMoney REAL,
    StartDate TEXT NOT NULL,
    EndDate TEXT NOT NULL
);

CREATE INDEX IX_InsuSanjung_Code ON InsuSanjung (Code, StartDate);

-- Insured herbal drug (prescription) prices by validity period.
CREATE TABLE InsuYakSanjung (
    CODE TEXT NOT NULL COLLATE NOCASE,
    TxMoney REAL,
    StartDate TEXT NOT NULL,
    EndDate TEXT NOT NULL
);

CREATE INDEX IX_InsuYakSanjung_Code ON InsuYakSanjung (CODE, StartDate);

-- Prices of insured items that the patient pays in full, by validity period.
CREATE TABLE SemiInsuSanjung (
    Code TEXT NOT NULL COLLATE NOCASE,
    TxMoney REAL,
    StartDate TEXT NOT NULL,
    EndDate TEXT NOT NULL
);

CREATE INDEX IX_SemiInsuSanjung_Code ON SemiInsuSanjung (Code, StartDate);

-- Treatment materials: name and price by validity period.
CREATE TABLE TreatMaterial (
    CODE TEXT NOT NULL COLLATE NOCASE,
    Name TEXT COLLATE NOCASE,
    TxMoney REAL,
    STARTDATE TEXT NOT NULL,
    ENDDATE TEXT NOT NULL
);

CREATE INDEX IX_TreatMaterial_Code ON TreatMaterial (CODE, STARTDATE, ENDDATE);

-- Version of the fee schedule, the first row counts.
CREATE TABLE VERSION (
    VERSION TEXT
);

-- Insured herbal extracts, one price and one ratio per extract, no dates.
CREATE TABLE InsuYakEx (
    ExCode TEXT NOT NULL COLLATE NOCASE,
    ExName TEXT COLLATE NOCASE,
    ExDanga REAL,
    ExRatio REAL
);

CREATE INDEX IX_InsuYakEx_ExCode ON InsuYakEx (ExCode);

-- Extracts of each base prescription (CODE is an InsuPx code), in SortOrder.
CREATE TABLE InsuYakBaseDefi (
    CODE TEXT NOT NULL COLLATE NOCASE,
    ExCode TEXT COLLATE NOCASE,
    ExName TEXT COLLATE NOCASE,
    ILTu REAL,
    SortOrder INTEGER
);

CREATE INDEX IX_InsuYakBaseDefi_Code ON InsuYakBaseDefi (CODE, SortOrder);
