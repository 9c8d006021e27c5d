-- Parameter database: tables and the meta rows.
-- Applied first; the other data/*.sql files follow in file-name order.

CREATE TABLE meta   (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE device (lang TEXT NOT NULL CHECK (lang IN ('CH','ENG')), seq INTEGER NOT NULL,
                     key TEXT NOT NULL, text TEXT NOT NULL, PRIMARY KEY (lang, seq));
CREATE TABLE lcinfo (list TEXT NOT NULL CHECK (list IN ('I','S')),
                     lang TEXT NOT NULL CHECK (lang IN ('CH','EG')),
                     seq INTEGER NOT NULL, key TEXT NOT NULL, text TEXT NOT NULL,
                     PRIMARY KEY (list, lang, seq));
CREATE TABLE ipara  (getter TEXT NOT NULL, seq INTEGER NOT NULL,
                     slot INTEGER NOT NULL, code TEXT NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL,
                     minimum TEXT NOT NULL, maximum TEXT NOT NULL, def TEXT NOT NULL, decimals TEXT NOT NULL,
                     unit TEXT NOT NULL, mode TEXT NOT NULL, grp TEXT NOT NULL, editor INTEGER NOT NULL,
                     PRIMARY KEY (getter, seq));
CREATE TABLE spara  (getter TEXT NOT NULL, seq INTEGER NOT NULL,
                     slot INTEGER NOT NULL, code TEXT NOT NULL, name TEXT NOT NULL, text3 TEXT NOT NULL,
                     unit TEXT NOT NULL, ctrlmode TEXT NOT NULL, minimum TEXT NOT NULL, maximum TEXT NOT NULL,
                     def TEXT NOT NULL, mode TEXT NOT NULL, grp TEXT NOT NULL,
                     reg INTEGER NOT NULL, size INTEGER NOT NULL, int3 INTEGER NOT NULL,
                     PRIMARY KEY (getter, seq));
CREATE TABLE user   (seq INTEGER PRIMARY KEY, id INTEGER NOT NULL, name TEXT NOT NULL,
                     password TEXT NOT NULL, role INTEGER NOT NULL);

-- schema_version: the layout above; the library refuses any other value.
-- password_check: lower-case hex SHA-256 of the UTF-8 bytes of
-- password_salt followed by the database password.
INSERT INTO meta (key, value) VALUES
  ('schema_version', '1'),
  ('password_salt',  'Nobra/Velmora:3f9c2a71'),
  ('password_check', 'df82d3c1b77f3d5ac9097e20bd34f82af0181b97f1d2d20f2ecc2d236b22b3c2');
