/*
 * Runs an installation as a small state machine that its owner polls. A background thread raises
 * threadDone_ when its phase ends; the next Advance joins it and either commits and starts the
 * tidying thread, or closes. That handover decides which thread may touch installation_ and
 * stageResult_, while progress_ is read during the work.
 */
#include "content/packs/PackInstallWorker.h"

#include <utility>

#include "engine/io/Log.h"

namespace wp {

std::unique_ptr<PackInstallWorker> PackInstallWorker::Start(PackInstallRequest request,
                                                            std::filesystem::path archivePath) {
  std::unique_ptr<PackInstallWorker> worker(new PackInstallWorker(std::move(request), std::move(archivePath)));
  PackInstallWorker* self = worker.get();
  // Started only after construction, so the thread sees every member initialised; the raw pointer
  // holds because the destructor joins.
  self->thread_ = std::thread([self] {
    self->stageResult_ = self->installation_.Stage(self->progress_);
    self->threadDone_.store(true, std::memory_order_release);
  });
  return worker;
}

PackInstallWorker::PackInstallWorker(PackInstallRequest request, std::filesystem::path archivePath)
    : installation_(std::move(request), std::move(archivePath)) {}

PackInstallWorker::~PackInstallWorker() {
  progress_.stop.store(true);
  if (phase_ != Phase::Done) ReportPackInstallStep(PackInstallStep::StopAsked);
  Join();
  if (phase_ == Phase::Staging) engine::Debug::Log("A pack installation was stopped before it replaced anything");
  // installation_ goes next, on this thread: it undoes what was staged and deletes the archive.
}

void PackInstallWorker::Join() {
  if (thread_.joinable()) thread_.join();
}

bool PackInstallWorker::Advance() {
  if (phase_ == Phase::Done) return true;
  // Pairs with the release store, which makes stageResult_ visible here.
  if (!threadDone_.load(std::memory_order_acquire)) return false;
  Join();
  if (phase_ == Phase::Tidying) {
    phase_ = Phase::Done;
    return true;
  }
  // Staging ended: the commit runs here, on the main thread, whole.
  result_ = std::move(stageResult_);
  // A failed Stage skips Commit but still goes through Tidy, so its error is available only after
  // that.
  if (result_) result_ = installation_.Commit();
  phase_ = Phase::Tidying;
  threadDone_.store(false, std::memory_order_relaxed);
  // Assigning over a joinable std::thread would terminate the process, hence the Join above.
  thread_ = std::thread([this] {
    installation_.Tidy(progress_.stop);
    threadDone_.store(true, std::memory_order_release);
  });
  return false;
}

PackInstallResult PackInstallWorker::TakeResult() {
  if (phase_ != Phase::Done || resultTaken_) {
    return PackInstallResult::Failed(PackInstallError::NotReplaced, "the installation has no result to give");
  }
  resultTaken_ = true;
  return std::move(result_);
}

std::optional<float> PackInstallWorker::TakeProgress(std::int64_t listedBytes) {
  if (phase_ != Phase::Staging) return std::nullopt;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastProgress_ < kProgressInterval) return std::nullopt;
  lastProgress_ = now;
  const std::uint64_t written = extractedBytes();
  const std::uint64_t total = totalBytes();
  if (listedBytes <= 0) return static_cast<float>(written);
  // With 50 of 200 bytes written and listedBytes 1000, this shows 250; a total still at 0 gives 0.
  const double share = total > 0 ? static_cast<double>(written) / static_cast<double>(total) : 0.0;
  return static_cast<float>(share * static_cast<double>(listedBytes));
}

}  // namespace wp
