// SPDX-License-Identifier: GPL-3.0-or-later
// The production record's own rules, on SQLite and on a PostgreSQL server
// of the test's own: the schema's version, the reservation of a serial
// number (free again after a failure, taken over from a run that died), and
// the filters of the history.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "PostgresServer.h"
#include "record/ProductionRecord.h"

using namespace zt310;
using namespace zt310::record;
using namespace zt310::testing;

namespace {

Row Station(const std::string& name, int cradle = 1) {
  Row row;
  row.station = name;
  row.port = "ttyUSB" + std::to_string(cradle - 1);
  row.cradle = cradle;
  row.operation = "produce";
  row.fileName = "line.tbl";
  row.toolVersion = ToolVersion();
  return row;
}

Row Ended(Row row, const std::string& serial, const std::string& result) {
  StampNow(row);
  row.serial = serial;
  row.result = result;
  row.outcome = result == kProgrammedResult ? Outcome::Good : Outcome::Failed;
  return row;
}

}  // namespace

class RecordTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    server_ = std::make_unique<PostgresServer>();
    if (!server_->ok()) qWarning("PostgreSQL tests will be skipped: %s", server_->error().c_str());
  }
  void cleanupTestCase() { server_.reset(); }
  void init() { dir_ = std::make_unique<QTemporaryDir>(); }
  void cleanup() { dir_.reset(); }

  void aNewerSchemaIsRefused_data() { Backends(); }
  void aNewerSchemaIsRefused() {
    QFETCH(QString, backend);
    if (backend == "postgresql") ZT310_REQUIRE_POSTGRES(*server_);
    const auto location = Fresh();
    QVERIFY(location);
    std::string error;
    QVERIFY2(ProductionRecord::Open(*location, ProductionRecord::Mode::CreateOrUpgrade, &error), error.c_str());
    // Opening again keeps the record as it is.
    QVERIFY2(ProductionRecord::Open(*location, ProductionRecord::Mode::CreateOrUpgrade, &error), error.c_str());
    Execute(*location, "UPDATE record_schema SET version = 99");
    for (const auto mode : {ProductionRecord::Mode::CreateOrUpgrade, ProductionRecord::Mode::ReadOnly}) {
      QVERIFY(!ProductionRecord::Open(*location, mode, &error));
      QVERIFY2(error.find("newer zt310 (schema 99") != std::string::npos, error.c_str());
    }
  }

  void reservationFollowsTheRun_data() { Backends(); }
  void reservationFollowsTheRun() {
    QFETCH(QString, backend);
    if (backend == "postgresql") ZT310_REQUIRE_POSTGRES(*server_);
    const auto location = Fresh();
    QVERIFY(location);
    std::string error;
    auto one = ProductionRecord::Open(*location, ProductionRecord::Mode::CreateOrUpgrade, &error);
    auto two = ProductionRecord::Open(*location, ProductionRecord::Mode::CreateOrUpgrade, &error);
    QVERIFY2(one && two, error.c_str());
    const std::string serial = "AB1234567890";
    using Status = Reservation::Status;

    Reservation first = one->Reserve(serial, Station("line-1"), false);
    QCOMPARE(first.status, Status::Reserved);
    // In hand at another station: refused, even with --allow-repeat.
    Reservation busy = two->Reserve(serial, Station("line-2", 3), true);
    QCOMPARE(busy.status, Status::InProgress);
    QCOMPARE(busy.holder->station, std::string("line-1"));
    // A failed write gives the number back.
    QVERIFY(one->Finish(first, Ended(Station("line-1"), serial, "Verify Fail !"), &error));
    Reservation second = two->Reserve(serial, Station("line-2", 3), false);
    QCOMPARE(second.status, Status::Reserved);
    QVERIFY(!second.repeat);
    QVERIFY(two->Finish(second, Ended(Station("line-2", 3), serial, kProgrammedResult), &error));

    const Reservation again = one->Reserve(serial, Station("line-1"), false);
    QCOMPARE(again.status, Status::AlreadyProgrammed);
    QCOMPARE(again.holder->station, std::string("line-2"));
    QCOMPARE(again.holder->cradle, 3);
    QVERIFY2(DescribeHolder(*again.holder).find("at station line-2, cradle 3 (ttyUSB2)") != std::string::npos,
             DescribeHolder(*again.holder).c_str());
    const Reservation rework = one->Reserve(serial, Station("line-1"), true);
    QCOMPARE(rework.status, Status::Reserved);
    QVERIFY(rework.repeat);

    // A run that died holding a number: taken over once it is old.
    const std::string other = "AB1234567891";
    QCOMPARE(one->Reserve(other, Station("line-1"), false).status, Status::Reserved);
    QCOMPARE(two->Reserve(other, Station("line-2"), false).status, Status::InProgress);
    Execute(*location, "UPDATE serials SET reserved_utc = '2000-01-01T00:00:00.000Z' WHERE serial = 'AB1234567891'");
    QCOMPARE(two->Reserve(other, Station("line-2"), false).status, Status::Reserved);

    const auto last = one->LastProgrammed(serial, &error);
    QVERIFY(last);
    QCOMPARE(last->station, std::string("line-2"));
  }

  void historyFilters_data() { Backends(); }
  void historyFilters() {
    QFETCH(QString, backend);
    if (backend == "postgresql") ZT310_REQUIRE_POSTGRES(*server_);
    const auto location = Fresh();
    QVERIFY(location);
    std::string error;
    auto record = ProductionRecord::Open(*location, ProductionRecord::Mode::CreateOrUpgrade, &error);
    QVERIFY2(record, error.c_str());
    Row old = Ended(Station("line-1"), "AB0000000001", kProgrammedResult);
    old.utcTime = "2020-01-01T08:00:00.000Z";
    old.localTime = "2020-01-01T09:00:00.000+01:00";
    QVERIFY(record->Add(old, &error));
    QVERIFY(record->Add(Ended(Station("line-1"), "AB0000000002", "Write Fail !"), &error));
    QVERIFY(record->Add(Ended(Station("line-2"), "AB0000000001", kProgrammedResult), &error));

    const auto serials = [&](const HistoryFilter& filter) {
      std::vector<std::string> listed;
      const auto rows = record->History(filter, &error);
      if (!rows) return std::vector<std::string>{"error: " + error};
      for (const Row& row : *rows) listed.push_back(row.serial + "@" + row.station);
      return listed;
    };
    using List = std::vector<std::string>;
    QCOMPARE(serials({}), (List{"AB0000000001@line-2", "AB0000000002@line-1", "AB0000000001@line-1"}));
    QCOMPARE(serials({"AB0000000001", "", ""}), (List{"AB0000000001@line-2", "AB0000000001@line-1"}));
    QCOMPARE(serials({"", "", "line-1"}), (List{"AB0000000002@line-1", "AB0000000001@line-1"}));
    QCOMPARE(serials({"", "2021-06-01", ""}), (List{"AB0000000001@line-2", "AB0000000002@line-1"}));
    QVERIFY(!record->History({"", "yesterday", ""}, &error));
    QVERIFY2(error.find("\"yesterday\" is not a date") != std::string::npos, error.c_str());
  }

  void locationsAreParsed() {
    std::string error;
    const auto url = ParseLocation("postgresql://line:secret@db.example:5433/production", &error);
    QVERIFY(url && url->postgres);
    QCOMPARE(url->host, std::string("db.example"));
    QCOMPARE(url->port, 5433);
    QCOMPARE(url->user, std::string("line"));
    QCOMPARE(url->database, std::string("production"));
    QVERIFY2(url->Describe().find("secret") == std::string::npos, url->Describe().c_str());
    const auto socket = ParseLocation("postgresql://line@/production?host=/run/postgresql", &error);
    QVERIFY(socket);
    QCOMPARE(socket->host, std::string("/run/postgresql"));
    QVERIFY(!ParseLocation("postgresql://line@db.example/", &error));
    QVERIFY(!ParseLocation("", &error));
    const auto file = ParseLocation("/srv/line/production.sqlite", &error);
    QVERIFY(file && !file->postgres);
  }

 private:
  void Backends() {
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgresql") << "postgresql";
  }
  // An empty record of the test's backend; nothing when its server is missing.
  std::optional<Location> Fresh() {
    QFETCH(QString, backend);
    if (backend == "sqlite") return RecordInFolder(dir_->path().toStdString());
    if (!server_->ok()) return std::nullopt;
    const QString name = QString("unit%1").arg(++databases_);
    Location location;
    location.postgres = true;
    location.host = "127.0.0.1";
    location.port = server_->port();
    location.user = "zt310";
    location.database = "postgres";
    Execute(location, "CREATE DATABASE " + name.toStdString());
    location.database = name.toStdString();
    return location;
  }
  static void Execute(const Location& location, const std::string& sql) {
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(location.postgres ? "QPSQL" : "QSQLITE", "direct");
      if (location.postgres) {
        db.setHostName(QString::fromStdString(location.host));
        db.setPort(location.port);
        db.setUserName(QString::fromStdString(location.user));
        db.setDatabaseName(QString::fromStdString(location.database));
      } else {
        db.setDatabaseName(QString::fromStdString(location.sqlitePath));
      }
      if (!db.open()) qFatal("direct connection: %s", qPrintable(db.lastError().text()));
      QSqlQuery query(db);
      if (!query.exec(QString::fromStdString(sql))) qFatal("%s: %s", sql.c_str(), qPrintable(query.lastError().text()));
      db.close();
    }
    QSqlDatabase::removeDatabase("direct");
  }

  std::unique_ptr<PostgresServer> server_;
  int databases_ = 0;
  std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_GUILESS_MAIN(RecordTest)
#include "test_record.moc"
