CREATE TABLE IF NOT EXISTS ty_position_history (
  symbol TEXT,
  name TEXT,
  price REAL DEFAULT 0,
  buy_price REAL DEFAULT 0,
  quantity INTEGER DEFAULT 0,
  status INTEGER DEFAULT 1,
  invest_type INTEGER DEFAULT 1,
  happen_date TEXT,
  markect_id INTEGER DEFAULT 1,
  currency INTEGER DEFAULT 1,
  cash REAL DEFAULT 0,
  UNIQUE (symbol, happen_date)
);
