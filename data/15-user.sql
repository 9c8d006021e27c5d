-- Local user table. Record 1 holds the remembered cloud login (empty until a
-- login is made with the remember-password option on); the login dialog
-- rewrites it. Records 1-3 stand for the roles 0 USER, 1 ENGINEER and
-- 2 ADMIN, in that order, for the local password change. Names at most 99
-- bytes and passwords at most 39 bytes in GBK.

INSERT INTO user (seq, id, name, password, role) VALUES
  (1, 1, '',         '',       0),
  (2, 2, 'ENGINEER', '123456', 1),
  (3, 3, 'ADMIN',    '123456', 2);
