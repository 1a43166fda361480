-- Own codes of the clinic (insuuspx.db, connection cnInsuUsPx): analogous codes
-- and the herbal prescriptions of the clinic.
--
-- Conventions: flags and money INTEGER, amounts of extracts REAL. Names and
-- codes compare without regard to case.

-- Analogous codes. A treatment line names one by "J" and the decimal JY_Serial.
-- JY_12Gubun "1": counts with basic care and drugs, outside the add ratio.
-- JY_Invisible "0" shown in the lists of the clinic product, "1" hidden.
CREATE TABLE t_JunYong (
    JY_Serial INTEGER PRIMARY KEY AUTOINCREMENT,
    JY_Name TEXT COLLATE NOCASE,
    JY_Sanchul TEXT,
    JY_12Gubun TEXT,
    JY_Hang TEXT,
    JY_Mok TEXT,
    JY_Danga INTEGER DEFAULT 0,
    JY_Invisible TEXT DEFAULT '0'
);

-- Herbal prescriptions of the clinic. A treatment line names one by "C" and the
-- decimal UsPxSerial. Gubun "1": built on the base prescription BasePxCode.
CREATE TABLE UsPxMaster (
    UsPxSerial INTEGER PRIMARY KEY AUTOINCREMENT,
    UsPxName TEXT COLLATE NOCASE,
    TxMoney INTEGER DEFAULT 0,
    Gubun TEXT,
    UsPxNote TEXT,
    BasePxCode TEXT COLLATE NOCASE,
    Invisible INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX IX_UsPxMaster_Name ON UsPxMaster (UsPxName);

-- Extract lines of a clinic prescription, in SortOrder (1, 2, ...).
-- ILTu above 0 adds an extract to a base prescription, 0 or less removes it.
CREATE TABLE UsPxDefi (
    UsPxSerial INTEGER NOT NULL,
    ExCode TEXT COLLATE NOCASE,
    ExName TEXT COLLATE NOCASE,
    ILTu REAL,
    SortOrder INTEGER
);

CREATE INDEX IX_UsPxDefi_Serial ON UsPxDefi (UsPxSerial, SortOrder);
