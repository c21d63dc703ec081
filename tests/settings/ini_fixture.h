#pragma once
// Small INI files in a temporary directory.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

struct IniFixture {
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("Palvo.ini"));

  // Writes the file's bytes; nothing removes it.
  void put(const std::optional<QByteArray>& content) const {
    QFile::remove(path);
    if (!content) return;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(*content), content->size());
  }
  // The file's bytes; nothing when it does not exist.
  std::optional<QByteArray> bytes() const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
  }
};

using OptionalBytes = std::optional<QByteArray>;
Q_DECLARE_METATYPE(OptionalBytes)
