-- The database file every installation starts from: it is copied into the
-- documents folder on first launch, and the delta scripts beside it are then
-- applied once each. Tables the delta scripts add are not created here.

-- Holdings and trades, kept in step with the server by the synchronisation
-- ("replace into" needs the ids as keys).
CREATE TABLE t_position (
  pos_id INTEGER PRIMARY KEY,
  portfolio_id INTEGER,
  symbol TEXT,
  name TEXT,
  buy_cost REAL DEFAULT 0,
  total_cost REAL DEFAULT 0,
  amount INTEGER DEFAULT 0,
  profit REAL DEFAULT 0,
  rate REAL DEFAULT 0,
  security_type TEXT,
  risk INTEGER DEFAULT 0,
  status TEXT,
  weight REAL DEFAULT 0,
  created_time TEXT,
  modified_time TEXT,
  start_time TEXT,
  end_time TEXT,
  total_amount INTEGER DEFAULT 0,
  earn_point REAL DEFAULT 0,
  cut_point REAL DEFAULT 0,
  is_deleted INTEGER DEFAULT 0,
  price REAL DEFAULT 0,
  assets REAL DEFAULT 0
);

CREATE TABLE t_transaction (
  tr_id INTEGER PRIMARY KEY,
  portfolio_id INTEGER,
  symbol TEXT,
  name TEXT,
  amount INTEGER DEFAULT 0,
  price REAL DEFAULT 0,
  type TEXT,
  security_type TEXT,
  tr_time TEXT,
  created_time TEXT,
  modified_time TEXT,
  tax REAL DEFAULT 0,
  changefee REAL DEFAULT 0,
  commission REAL DEFAULT 0,
  earn_point REAL DEFAULT 0,
  cut_point REAL DEFAULT 0,
  pos_id INTEGER,
  is_deleted INTEGER DEFAULT 0,
  remarks TEXT
);

-- One row per synchronisation request; the newest has the largest id.
CREATE TABLE t_sync_trans (
  client_trans_id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_name TEXT,
  device_unique TEXT,
  client_from_date TEXT,
  sync_status INTEGER DEFAULT 0,
  created_time TEXT,
  modified_time TEXT
);

-- Period rates and statistics computed by the server: one row per portfolio
-- and period, one statistics row per portfolio.
CREATE TABLE t_portfolio_weekly_rate (
  portfolio_id INTEGER,
  week_date TEXT,
  rate REAL DEFAULT 0,
  profit REAL DEFAULT 0,
  user_id INTEGER DEFAULT 0,
  total_cost REAL DEFAULT 0,
  is_deleted INTEGER DEFAULT 0,
  created_time TEXT,
  modified_time TEXT,
  PRIMARY KEY (portfolio_id, week_date)
);

CREATE TABLE t_portfolio_monthly_rate (
  portfolio_id INTEGER,
  yearmonth TEXT,
  rate REAL DEFAULT 0,
  profit REAL DEFAULT 0,
  user_id INTEGER DEFAULT 0,
  total_cost REAL DEFAULT 0,
  is_deleted INTEGER DEFAULT 0,
  created_time TEXT,
  modified_time TEXT,
  PRIMARY KEY (portfolio_id, yearmonth)
);

CREATE TABLE t_portfolio_yearly_rate (
  portfolio_id INTEGER,
  year INTEGER,
  rate REAL DEFAULT 0,
  profit REAL DEFAULT 0,
  user_id INTEGER DEFAULT 0,
  total_cost REAL DEFAULT 0,
  is_deleted INTEGER DEFAULT 0,
  created_time TEXT,
  modified_time TEXT,
  PRIMARY KEY (portfolio_id, year)
);

CREATE TABLE t_portfolio_analysis (
  portfolio_id INTEGER PRIMARY KEY,
  win_rate REAL DEFAULT 0,
  lost_rate REAL DEFAULT 0,
  last_week_rate REAL DEFAULT 0,
  last_month_rate REAL DEFAULT 0,
  trans_frequency REAL DEFAULT 0,
  annual_rate REAL DEFAULT 0,
  risk_control INTEGER DEFAULT 0,
  risk_level INTEGER DEFAULT 0,
  top_winner_stock TEXT,
  top_winner_rate REAL DEFAULT 0,
  top_loser_stock TEXT,
  top_loser_rate REAL DEFAULT 0,
  avg_rate REAL DEFAULT 0,
  drawdown_rate REAL DEFAULT 0,
  drawdown_days INTEGER DEFAULT 0,
  standard_dev REAL DEFAULT 0,
  sharp_rate REAL DEFAULT 0,
  user_id INTEGER DEFAULT 0,
  created_time TEXT,
  modified_time TEXT,
  is_deleted INTEGER DEFAULT 0
);

-- Customer-service chat of the signed-in user. Every row is written with
-- msg_id 0, so the row id is the only key.
CREATE TABLE t_message (
  msg_id INTEGER DEFAULT 0,
  type INTEGER DEFAULT 0,
  user_id INTEGER DEFAULT 0,
  target_id INTEGER DEFAULT 0,
  sender_id INTEGER DEFAULT 0,
  sender_name TEXT,
  content TEXT,
  send_time TEXT,
  read_status INTEGER DEFAULT 0,
  created_time TEXT,
  modified_time TEXT
);

-- The local-only cash-flow ledger and its types: rows are retired with
-- status 2, never removed.
CREATE TABLE ty_cashflow_type (
  id INTEGER PRIMARY KEY,
  name TEXT
);

INSERT INTO ty_cashflow_type (id, name) VALUES (1, '银转证');
INSERT INTO ty_cashflow_type (id, name) VALUES (2, '证转银');

CREATE TABLE ty_cashflow (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  cashflow_type INTEGER,
  amount REAL DEFAULT 0,
  currency INTEGER DEFAULT 1,
  happen_date TEXT,
  remarks TEXT,
  modified_date TEXT,
  created_date TEXT,
  status INTEGER DEFAULT 1,
  total_assets REAL DEFAULT 0,
  fake INTEGER DEFAULT 0
);

-- Demo cash flows: the earliest puts money in, so the return of a fresh
-- installation is a rate and not an error value.
INSERT INTO ty_cashflow (id, cashflow_type, amount, currency, happen_date, remarks, modified_date, created_date, status, total_assets, fake)
  VALUES (1, 1, 10000.0, 1, '2013-03-01', '示例：首次转入', '2013-03-01 10:00:00', '2013-03-01 10:00:00', 1, 10000.0, 1);
INSERT INTO ty_cashflow (id, cashflow_type, amount, currency, happen_date, remarks, modified_date, created_date, status, total_assets, fake)
  VALUES (2, 1, 5000.0, 1, '2013-07-15', '示例：追加转入', '2013-07-15 10:00:00', '2013-07-15 10:00:00', 1, 14800.0, 1);
INSERT INTO ty_cashflow (id, cashflow_type, amount, currency, happen_date, remarks, modified_date, created_date, status, total_assets, fake)
  VALUES (3, 2, 3000.0, 1, '2013-10-21', '示例：转出', '2013-10-21 10:00:00', '2013-10-21 10:00:00', 1, 11900.0, 1);

-- Holdings of the older, phone-only book. The demo rows 1 to 4 are marked by
-- a delta script, which adds the column that flags them.
CREATE TABLE ty_invest (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  invest_symbol TEXT,
  name TEXT,
  quantity INTEGER DEFAULT 0,
  markect_id INTEGER DEFAULT 1,
  markect_price REAL DEFAULT 0,
  markect_value REAL DEFAULT 0,
  net_value REAL DEFAULT 0,
  fee REAL DEFAULT 0,
  invest_type INTEGER DEFAULT 1,
  currency INTEGER DEFAULT 1,
  status INTEGER DEFAULT 1,
  modified_date TEXT,
  created_date TEXT,
  buy_price REAL DEFAULT 0
);

INSERT INTO ty_invest (id, invest_symbol, name, quantity, markect_id, markect_price, markect_value, net_value, fee, invest_type, currency, status, modified_date, created_date, buy_price)
  VALUES (1, 'sz000036', '华联控股', 1000, 1, 3.0, 3000.0, 3000.0, 0.0003, 1, 1, 1, '2013-03-05 10:00:00', '2013-03-05 10:00:00', 3.12);
INSERT INTO ty_invest (id, invest_symbol, name, quantity, markect_id, markect_price, markect_value, net_value, fee, invest_type, currency, status, modified_date, created_date, buy_price)
  VALUES (2, 'sz000863', '三湘股份', 500, 1, 4.0, 2000.0, 2000.0, 0.0003, 1, 1, 1, '2013-04-10 10:00:00', '2013-04-10 10:00:00', 4.35);
INSERT INTO ty_invest (id, invest_symbol, name, quantity, markect_id, markect_price, markect_value, net_value, fee, invest_type, currency, status, modified_date, created_date, buy_price)
  VALUES (3, 'sh600030', '中信证券', 300, 1, 11.0, 3300.0, 3300.0, 0.0003, 1, 1, 1, '2013-07-18 10:00:00', '2013-07-18 10:00:00', 11.86);
INSERT INTO ty_invest (id, invest_symbol, name, quantity, markect_id, markect_price, markect_value, net_value, fee, invest_type, currency, status, modified_date, created_date, buy_price)
  VALUES (4, 'of121007', '国投核心企业', 2000, 1, 1.0, 2000.0, 2000.0, 0.0, 2, 1, 1, '2013-08-20 10:00:00', '2013-08-20 10:00:00', 1.02);

-- The indexes that the schema scripts ensure on tables this file holds ship
-- made, so a first launch's scripts find them and write nothing: each of
-- their statements would otherwise be a commit of its own, with a disk sync.
-- The scripts still make them in a file from before they were shipped.
CREATE INDEX idx_position_status ON t_position (status, is_deleted);
CREATE INDEX idx_position_symbol ON t_position (symbol);
CREATE INDEX idx_transaction_pos ON t_transaction (pos_id);
CREATE INDEX idx_transaction_symbol ON t_transaction (symbol);
CREATE INDEX idx_message_user_sender ON t_message (user_id, sender_id);
CREATE INDEX idx_cashflow_status ON ty_cashflow (status);
CREATE INDEX idx_invest_symbol ON ty_invest (invest_symbol);
