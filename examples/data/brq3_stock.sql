-- Master database BRQ3.MDB, stock tables: the programs of bar stock with
-- their descriptions, the sizes of each program in display order
-- (sort_number), and the stock lengths the shop keeps of each size, which
-- a user's own database overrides (the stock editor rodtab edits them).
-- Two programs share the description of the round bar they cut from; PIPE
-- has sizes but no description yet; one length belongs to a size that is
-- no longer stocked (SQ 3/8), which the editor keeps without showing it.

CREATE TABLE stock_descr (
    program TEXT(10) COLLATE NOCASE,
    description TEXT(50) COLLATE NOCASE
);

INSERT INTO stock_descr (program, description) VALUES
('FB', 'Flat bar, cold drawn'),
('HEX', 'Hexagon bar, free cutting'),
('RB', 'Round bar, cold drawn'),
('RBT', 'Round bar, cold drawn'),
('SQ', 'Square bar, bright');

CREATE TABLE stock_sizes (
    program TEXT(10) COLLATE NOCASE,
    sort_number INTEGER,
    size TEXT(10) COLLATE NOCASE
);

INSERT INTO stock_sizes (program, sort_number, size) VALUES
('FB', 1, '1/4 x 1'),
('FB', 2, '1/4 x 2'),
('FB', 3, '1/2 x 2'),
('HEX', 1, '1/2'),
('HEX', 2, '3/4'),
('HEX', 3, '1'),
('PIPE', 1, '1/2 NPS'),
('PIPE', 2, '1 NPS'),
('RB', 1, '1/4'),
('RB', 2, '1/2'),
('RB', 3, '3/4'),
('RB', 4, '1'),
('RB', 5, '1-1/4'),
('RBT', 1, '1/2'),
('RBT', 2, '1'),
('SQ', 1, '1/2'),
('SQ', 2, '1');

CREATE TABLE stock_lengths (
    program TEXT(10) COLLATE NOCASE,
    size TEXT(10) COLLATE NOCASE,
    length DOUBLE
);

INSERT INTO stock_lengths (program, size, length) VALUES
('FB', '1/4 x 1', 144),
('FB', '1/4 x 2', 144),
('FB', '1/2 x 2', 120),
('HEX', '1/2', 144),
('HEX', '3/4', 144),
('HEX', '1', 120),
('PIPE', '1/2 NPS', 252),
('RB', '1/4', 144),
('RB', '1/2', 144),
('RB', '1/2', 72),
('RB', '1/2', 36.5),
('RB', '3/4', 144),
('RB', '3/4', 96),
('RB', '1', 120),
('RB', '1', 60),
('RB', '1-1/4', 120),
('RBT', '1/2', 12),
('RBT', '1', 12),
('SQ', '1/2', 144),
('SQ', '3/8', 144);
