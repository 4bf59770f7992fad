// The window's single instance with Qt (frontend/core/single_instance.h): a lock file held for
// the life of the process, and a local socket on which a later start asks for the window.
#pragma once

#include <QLockFile>
#include <QObject>
#include <memory>

#include "frontend/core/single_instance.h"

class QLocalServer;

namespace quill {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  explicit SingleInstance(InstancePaths paths);
  ~SingleInstance() override;

  // True for the first start, which then listens; false when another one runs, which has then
  // been asked to come to the front (as far as it answers within a few seconds).
  bool Claim();

 signals:
  // A later start asked for the window.
  void raiseRequested();

 private:
  void AskTheFirst();

  InstancePaths paths_;
  QLockFile lock_;
  QLocalServer* server_ = nullptr;
};

}  // namespace quill
