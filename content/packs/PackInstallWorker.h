#pragma once
// Runs one pack installation (PackInstallation) with its costly parts off the main thread:
//
//   worker thread  Stage: extraction, checks, merge (progress in extracted bytes)
//   main thread    Commit: the swap and the renames, in the Advance call that finds Stage done
//   worker thread  Tidy: removal of the replaced pack folder
//
// so the frame loop only calls Advance once per frame and shows the progress. The main thread
// keeps what belongs to it (the data manager's connection, the preferences); the worker uses
// connections and files of its own and touches nothing the main thread reads.
//
// Stopping: destroying the worker (the routine that awaits it was stopped, its owner destroyed,
// the application quits) asks the thread to stop and joins it. Stage stops at its next safe point
// (a block of the extraction, a batch of the check's pages, a row of the merge; the copy of the pack
// database runs to its end) and everything it made is removed: the installed pack is as it was. A
// Commit is never interrupted: it runs on the main thread, between frames. A stopped Tidy leaves a
// staging folder that the next start removes. The destructor therefore waits at most for one such
// step.
//
//   auto installation = PackInstallWorker::Start(request, archivePath);
//   while (!installation->Advance()) {
//     if (const auto shown = installation->TakeProgress(pack.sizeBytes)) progress(*shown);
//     co_await engine::NextFrame{};
//   }
//   const PackInstallResult result = installation->TakeResult();
//
// Main thread only, every member.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "content/packs/PackInstall.h"

namespace wp {

class PackInstallWorker {
 public:
  // Starts Stage on a new thread at once.
  static std::unique_ptr<PackInstallWorker> Start(PackInstallRequest request, std::filesystem::path archivePath);
  ~PackInstallWorker();
  PackInstallWorker(const PackInstallWorker&) = delete;
  PackInstallWorker& operator=(const PackInstallWorker&) = delete;

  // Moves the installation on: runs Commit (on this thread) once Stage has succeeded, then starts
  // Tidy. True once the installation has ended and its result waits; from then on it does nothing.
  bool Advance();
  // The result, once, after Advance returned true; a failure (NotReplaced) before that or twice.
  PackInstallResult TakeResult();

  // The expanded bytes written so far and their total (0 until the archive was read).
  std::uint64_t extractedBytes() const { return progress_.extractedBytes.load(); }
  std::uint64_t totalBytes() const { return progress_.totalBytes.load(); }
  // The progress to show, at most every kProgressInterval, in the unit of the download's progress
  // receiver: listedBytes times the share extracted, or the bytes extracted when listedBytes is not
  // positive. Absent between two showings and once the installation has ended.
  std::optional<float> TakeProgress(std::int64_t listedBytes);
  static constexpr std::chrono::milliseconds kProgressInterval{200};

 private:
  enum class Phase { Staging, Tidying, Done };

  PackInstallWorker(PackInstallRequest request, std::filesystem::path archivePath);
  void Join();

  PackInstallation installation_;
  PackInstallProgress progress_;
  std::thread thread_;
  std::atomic<bool> threadDone_{false};
  PackInstallResult stageResult_;  // written by the thread, read after threadDone_
  PackInstallResult result_;
  Phase phase_ = Phase::Staging;
  bool resultTaken_ = false;
  std::chrono::steady_clock::time_point lastProgress_{};
};

}  // namespace wp
