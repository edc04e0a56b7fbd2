-- User database BRQ3CUST.MDB: the customer's general notes by category and
-- description, and block notes by block name. The layout is the one the
-- leader plug-in creates in a new user database. XXX marks what the
-- drafter fills in; {at_TAG} reads a block attribute and {xd_APP} extended
-- data of the annotated entity.
-- Every examples/data/brq3cust_*.sql joins this database, in name order.

CREATE TABLE GeneralLdr (
    Category TEXT(50) COLLATE NOCASE,
    "Desc" TEXT(254) COLLATE NOCASE,
    Note LONGTEXT COLLATE NOCASE
);
INSERT INTO GeneralLdr (Category, "Desc", Note) VALUES
('Deburr', 'Break sharp edges', 'BREAK ALL SHARP EDGES
.010-.020 X 45 DEG'),
('Deburr', 'Deburr holes', 'DEBURR ALL HOLES BOTH SIDES'),
('Deburr', 'Remove burrs', 'REMOVE ALL BURRS AND SHARP EDGES XXX MAX'),
('Finish', 'Machined surface', 'XXX/ MACHINED FINISH'),
('Finish', 'Paint', 'PRIME AND PAINT XXX
COLOR PER CUSTOMER SPEC'),
('Finish', 'Anodize', 'ANODIZE PER MIL-A-8625 TYPE II CLASS XXX'),
('Finish', 'Black oxide', 'BLACK OXIDE FINISH'),
('Material', 'Aluminium plate', 'MATERIAL: 6061-T6 ALUMINUM PLATE XXX THK'),
('Material', 'Mild steel', 'MATERIAL: A36 STEEL'),
('Material', 'Stainless', 'MATERIAL: 304 STAINLESS STEEL'),
('Material', 'Bar stock 1" round', 'MATERIAL: 1" DIA 1018 CRS'),
('Heat Treat', 'Harden', 'HEAT TREAT TO XXX-XXX HRC'),
('Heat Treat', 'Stress relieve', 'STRESS RELIEVE AFTER WELDING'),
('Welding', 'Fillet all around', 'XXX FILLET WELD ALL AROUND'),
('Welding', 'Grind flush', 'GRIND WELDS FLUSH'),
('Inspection', 'Critical dimension', 'CRITICAL DIMENSION
INSPECT 100%'),
('Assembly', 'Torque', 'TORQUE TO XXX FT-LB'),
('Assembly', 'Loctite', 'APPLY LOCTITE 242 TO THREADS'),
('Assembly', 'Part number', 'PART NO. {xd_QELT_PN}');

CREATE TABLE MiscBlockLdr (
    BlockName TEXT(32) COLLATE NOCASE,
    "Desc" TEXT(254) COLLATE NOCASE,
    Note LONGTEXT COLLATE NOCASE
);
INSERT INTO MiscBlockLdr (BlockName, "Desc", Note) VALUES
('VALVE', 'Gate valve', '{at_SIZE} GATE VALVE
TAG {at_TAG}'),
('PUMP', 'Centrifugal pump', 'CENTRIFUGAL PUMP {at_MODEL}
XXX GPM @ XXX FT TDH'),
('NAMEPLATE', 'Nameplate', 'NAMEPLATE, ATTACH WITH (4) #4 DRIVE SCREWS'),
('MOTOR', 'Electric motor', '{at_HP} HP MOTOR, {at_RPM} RPM
FRAME {xd_QELT_FRAME}'),
('GUSSET', 'Gusset plate', 'GUSSET PL XXX THK
TYP (4) PLACES');
