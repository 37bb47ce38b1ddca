#include "server/Schema.h"

#include <string>
#include <vector>

namespace furnish::server {
namespace {

// Append new migrations at the end; never edit one that has shipped. They are written for SQLite;
// other backends translate the column types (Database::SchemaSql).
const std::vector<std::string>& Migrations() {
    static const std::vector<std::string> migrations = {
        R"sql(
CREATE TABLE users(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  account TEXT NOT NULL UNIQUE,
  phone TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  sex TEXT NOT NULL DEFAULT '',
  avatar TEXT NOT NULL DEFAULT '',
  password_hash TEXT NOT NULL,
  failed_logins INTEGER NOT NULL DEFAULT 0,
  locked_until INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL);
CREATE TABLE tokens(
  token_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  issued_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL);
CREATE INDEX tokens_user ON tokens(user_id);
CREATE TABLE sms_codes(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  phone TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  sent_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  used INTEGER NOT NULL DEFAULT 0,
  failures INTEGER NOT NULL DEFAULT 0);
CREATE INDEX sms_codes_phone ON sms_codes(phone, id);
CREATE TABLE categories(
  id TEXT PRIMARY KEY,
  parent TEXT REFERENCES categories(id),
  name TEXT NOT NULL,
  sort INTEGER NOT NULL);
CREATE TABLE filter_values(
  kind TEXT NOT NULL,
  id TEXT NOT NULL,
  name TEXT NOT NULL,
  sort INTEGER NOT NULL,
  PRIMARY KEY(kind, id));
CREATE TABLE models(
  code TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  category2 TEXT NOT NULL REFERENCES categories(id),
  brand TEXT NOT NULL,
  style TEXT NOT NULL,
  color TEXT NOT NULL,
  kind TEXT NOT NULL,
  size_x REAL NOT NULL,
  size_y REAL NOT NULL,
  size_z REAL NOT NULL,
  rgb TEXT NOT NULL,
  picture_name TEXT NOT NULL,
  last_edit TEXT NOT NULL,
  placeholder INTEGER NOT NULL,
  sort INTEGER NOT NULL);
CREATE INDEX models_category2 ON models(category2, sort);
CREATE TABLE model_services(
  model TEXT NOT NULL REFERENCES models(code) ON DELETE CASCADE,
  service TEXT NOT NULL,
  PRIMARY KEY(model, service));
CREATE TABLE pictures(
  name TEXT PRIMARY KEY,
  owner INTEGER REFERENCES users(id) ON DELETE SET NULL,
  mime TEXT NOT NULL,
  width INTEGER NOT NULL,
  height INTEGER NOT NULL,
  size INTEGER NOT NULL,
  created_at INTEGER NOT NULL);
CREATE TABLE picture_tokens(
  token_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL);
CREATE TABLE programs(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  create_time TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL);
CREATE INDEX programs_user ON programs(user_id, id);
CREATE TABLE program_models(
  program_id INTEGER NOT NULL REFERENCES programs(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  model_id TEXT NOT NULL,
  config TEXT NOT NULL,
  PRIMARY KEY(program_id, position));
CREATE TABLE shares(
  code TEXT PRIMARY KEY,
  program_id INTEGER NOT NULL REFERENCES programs(id) ON DELETE CASCADE,
  picture TEXT NOT NULL,
  created_at INTEGER NOT NULL);
)sql",
        // Uploaded pictures are kept in the database, so that every service sharing it serves
        // them; the catalogue's thumbnails stay files with no data here.
        R"sql(
ALTER TABLE pictures ADD COLUMN data BLOB;
)sql",
        // The categories below one: a page of a first-level category starts from them and then
        // takes each one's models from models_category2, instead of walking every model.
        R"sql(
CREATE INDEX categories_parent ON categories(parent, sort);
)sql",
        // Raised by every seeding of the catalogue, in its transaction: answers kept from the
        // catalogue (AnswerCache) hold while it stays the same.
        R"sql(
CREATE TABLE catalogue_version(
  id INTEGER PRIMARY KEY,
  version INTEGER NOT NULL);
INSERT INTO catalogue_version(id, version) VALUES(1, 1);
)sql",
    };
    return migrations;
}

}  // namespace

void MigrateSchema(Database& db) {
    const auto& migrations = Migrations();
    for (;;) {
        // The version is read inside the migration's transaction, so that of two services
        // migrating one database the second finds the first one's work done.
        Transaction tx(db);
        const int version = db.SchemaVersion();
        if (version >= static_cast<int>(migrations.size())) return;
        db.Exec(db.SchemaSql(migrations[static_cast<std::size_t>(version)]));
        db.SetSchemaVersion(version + 1);
        tx.Commit();
    }
}

int LatestSchemaVersion() {
    return static_cast<int>(Migrations().size());
}

}  // namespace furnish::server
