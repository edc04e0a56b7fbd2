-- Master database BRQ3.MDB, hole and part notes: one row of hole_notes per
-- program, and a size table per program and unit system (program + "_" +
-- the first three letters of the unit system), keyed by _siz. The size
-- tables hold every value type a note template can read: 16- and 32-bit
-- integers, single and double reals, yes/no and text.
-- Every examples/data/brq3_*.sql joins this database, in name order.

CREATE TABLE hole_notes (
    prog TEXT(20) COLLATE NOCASE,
    descr TEXT(100) COLLATE NOCASE,
    note LONGTEXT COLLATE NOCASE
);

INSERT INTO hole_notes (prog, descr, note) VALUES
('CBORE', 'Counterbored hole for socket head cap screw',
 '{td_DRILL 2 3} DRILL THRU
{td_CBDIA 2 3} C''BORE X {td_CBDEPTH 2 3} DP
FOR {td_SCREW} SHCS'),
('CSINK', 'Countersunk hole for flat head screw',
 '{td_DRILL 2 3} DRILL THRU
{td_CSDIA 2 3} X {td_ANGLE} DEG CSINK'),
('TAP', 'Tapped hole',
 '{td_THREAD}-{td_CLASS}H TAP X {td_THDDEPTH 2 1} DP
{td_TAPDRILL 2 1} DRILL X XXX DP'),
('DRILL', 'Drilled through hole', '{td_DIA 2 3} DRILL THRU'),
('REAM', 'Reamed hole for dowel pin', '{td_DIA 2 3} DRILL
{td_DIA 2 4} REAM THRU
FOR {td_PIN} DOWEL'),
('SLOT', 'Milled slot', '{td_WIDTH 2 3} WIDE X {td_LENGTH 2 3} LG SLOT
{xd_QELT_DPT 2 3} DP');

-- Counterbores for socket head cap screws, inch sizes.
CREATE TABLE CBORE_ENG (
    _siz TEXT(10) COLLATE NOCASE,
    SCREW TEXT(20) COLLATE NOCASE,
    DRILL DOUBLE,
    CBDIA DOUBLE,
    CBDEPTH SINGLE,
    TPI SMALLINT,
    STOCKNO LONG,
    THRU YESNO
);
INSERT INTO CBORE_ENG VALUES
('#6', '#6-32', 0.1440, 0.2187, 0.1380, 32, 100601, -1),
('#8', '#8-32', 0.1770, 0.2812, 0.1640, 32, 100801, -1),
('#10', '#10-24', 0.2010, 0.3125, 0.1900, 24, 101001, -1),
('1/4', '1/4-20', 0.2660, 0.4375, 0.2500, 20, 102501, -1),
('5/16', '5/16-18', 0.3320, 0.5312, 0.3125, 18, 103101, -1),
('3/8', '3/8-16', 0.3970, 0.6250, 0.3750, 16, 103701, 0),
('1/2', '1/2-13', 0.5312, 0.8125, 0.5000, 13, 105001, 0);

-- Counterbores, metric sizes (millimetres).
CREATE TABLE CBORE_MET (
    _siz TEXT(10) COLLATE NOCASE,
    SCREW TEXT(20) COLLATE NOCASE,
    DRILL DOUBLE,
    CBDIA DOUBLE,
    CBDEPTH SINGLE,
    TPI SMALLINT,
    STOCKNO LONG,
    THRU YESNO
);
INSERT INTO CBORE_MET VALUES
('M4', 'M4x0.7', 4.5, 8.0, 4.4, NULL, 200401, -1),
('M5', 'M5x0.8', 5.5, 10.0, 5.4, NULL, 200501, -1),
('M6', 'M6x1.0', 6.6, 11.0, 6.5, NULL, 200601, -1),
('M8', 'M8x1.25', 9.0, 15.0, 8.6, NULL, 200801, -1),
('M10', 'M10x1.5', 11.0, 18.0, 10.8, NULL, 201001, 0);

CREATE TABLE CSINK_ENG (
    _siz TEXT(10) COLLATE NOCASE,
    DRILL DOUBLE,
    CSDIA DOUBLE,
    ANGLE SMALLINT
);
INSERT INTO CSINK_ENG VALUES
('#8', 0.1770, 0.3590, 82),
('#10', 0.2010, 0.4110, 82),
('1/4', 0.2660, 0.5070, 82);

-- Tapped holes, inch sizes: thread class 2B is kept as its number.
CREATE TABLE TAP_ENG (
    _siz TEXT(10) COLLATE NOCASE,
    THREAD TEXT(20) COLLATE NOCASE,
    TAPDRILL DOUBLE,
    PITCH SINGLE,
    THDDEPTH SINGLE,
    CLASS SMALLINT,
    STOCKNO LONG,
    THRU YESNO
);
INSERT INTO TAP_ENG VALUES
('#10', '#10-24 UNC', 0.1495, 0.0417, 0.38, 2, 300101, 0),
('1/4', '1/4-20 UNC', 0.2010, 0.05, 0.50, 2, 300251, 0),
('3/8', '3/8-16 UNC', 0.3125, 0.0625, 0.75, 2, 300371, -1);

-- Tapped holes, metric sizes: class 6H is kept as its number.
CREATE TABLE TAP_MET (
    _siz TEXT(10) COLLATE NOCASE,
    THREAD TEXT(20) COLLATE NOCASE,
    TAPDRILL DOUBLE,
    PITCH SINGLE,
    THDDEPTH SINGLE,
    CLASS SMALLINT,
    STOCKNO LONG,
    THRU YESNO
);
INSERT INTO TAP_MET VALUES
('M3', 'M3x0.5', 2.5, 0.5, 6.0, 6, 400301, 0),
('M4', 'M4x0.7', 3.3, 0.7, 8.0, 6, 400401, 0),
('M5', 'M5x0.8', 4.2, 0.8, 10.0, 6, 400501, 0),
('M6', 'M6x1.0', 5.0, 1.0, 12.0, 6, 400601, 0),
('M8', 'M8x1.25', 6.8, 1.25, 16.0, 6, 400801, -1),
('M10', 'M10x1.5', 8.5, 1.5, 20.0, 6, 401001, -1);

CREATE TABLE DRILL_ENG (
    _siz TEXT(10) COLLATE NOCASE,
    DIA DOUBLE,
    LETTER TEXT(4) COLLATE NOCASE
);
INSERT INTO DRILL_ENG VALUES
('#7', 0.2010, NULL),
('F', 0.2570, 'F'),
('1/4', 0.2500, NULL),
('5/16', 0.3125, NULL),
('Q', 0.3320, 'Q'),
('1/2', 0.5000, NULL);

CREATE TABLE DRILL_MET (
    _siz TEXT(10) COLLATE NOCASE,
    DIA DOUBLE,
    LETTER TEXT(4) COLLATE NOCASE
);
INSERT INTO DRILL_MET VALUES
('5', 5.0, NULL),
('6.6', 6.6, NULL),
('9', 9.0, NULL),
('11', 11.0, NULL);

-- Dowel pin holes: drilled undersize, then reamed to the pin.
CREATE TABLE REAM_ENG (
    _siz TEXT(10) COLLATE NOCASE,
    DIA DOUBLE,
    PIN TEXT(20) COLLATE NOCASE
);
INSERT INTO REAM_ENG VALUES
('1/8', 0.1250, '1/8 X 1/2'),
('3/16', 0.1875, '3/16 X 3/4'),
('1/4', 0.2500, '1/4 X 1');

CREATE TABLE SLOT_ENG (
    _siz TEXT(10) COLLATE NOCASE,
    WIDTH DOUBLE,
    LENGTH DOUBLE
);
INSERT INTO SLOT_ENG VALUES
('1/4X1', 0.2500, 1.0000),
('3/8X1-1/2', 0.3750, 1.5000);
