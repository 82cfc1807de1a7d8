CREATE TABLE IF NOT EXISTS t_unanswered_post (
  user_id INTEGER NOT NULL,
  operation TEXT NOT NULL,
  body TEXT NOT NULL,
  book_before TEXT NOT NULL,
  PRIMARY KEY (user_id, operation)
);
