#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace plendra::test {

// A fresh program folder made from the repository's data/ folder, removed with the object.
class TempProgramFolder {
  public:
    TempProgramFolder();

    QString Path() const { return dir_.path(); }
    // The absolute path of a file given relative to the folder ("db/list.tpc").
    QString File(const QString& relative) const;
    QByteArray Read(const QString& relative) const;
    void Write(const QString& relative, const QByteArray& bytes) const;

  private:
    QTemporaryDir dir_;
};

}  // namespace plendra::test
