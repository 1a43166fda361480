-- Claim history (edihistory.db, connection cnEDIHistory): one row per claim-file run.
--
-- SerialKey runs from 1 within a month, one sequence for every insurance and
-- claim kind of the month. The unique key refuses a serial taken twice, so a
-- second workstation that took the same serial gets an error on its insert
-- instead of a duplicate claim number.
-- InsuType: 0 health insurance, 1 medical aid.
-- CheongGuType: 0 first claim, 1 supplementary, 2 additional, 3 left-out patients.
-- BalSong, JeobSu, SimKyeol: flags (sent, received, decided), 1/0, Null reads as not set.
CREATE TABLE EDIHistory (
    YearNum INTEGER NOT NULL,
    MonthNum INTEGER NOT NULL,
    SerialKey INTEGER NOT NULL,
    InsuType INTEGER NOT NULL DEFAULT 0,
    CheongGuType INTEGER NOT NULL DEFAULT 0,
    BalSong INTEGER DEFAULT 0,
    JeobSu INTEGER DEFAULT 0,
    SimKyeol INTEGER DEFAULT 0,
    CONSTRAINT UQ_EDIHistory_YearMonthSerial UNIQUE (YearNum, MonthNum, SerialKey)
);

CREATE INDEX IX_EDIHistory_Kind ON EDIHistory (YearNum, MonthNum, InsuType, CheongGuType, SerialKey);
