// SPDX-License-Identifier: GPL-2.0-or-later
// The printer port: where printer bytes go (LOAN_PRINTER), its BIOS-style status, one job at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/result.h"

namespace platform {

// Status byte bits, as the BIOS printer service reports them.
inline constexpr std::uint8_t kPrinterNotBusy = 0x80;
inline constexpr std::uint8_t kPrinterAck = 0x40;
inline constexpr std::uint8_t kPrinterOutOfPaper = 0x20;
inline constexpr std::uint8_t kPrinterSelected = 0x10;
inline constexpr std::uint8_t kPrinterIoError = 0x08;
inline constexpr std::uint8_t kPrinterTimeOut = 0x01;
// On line and idle.
inline constexpr std::uint8_t kPrinterReady = kPrinterNotBusy | kPrinterSelected;
// What the port answers when there is no sink to ask, or a byte was not taken.
inline constexpr std::uint8_t kPrinterFailed = kPrinterIoError | kPrinterTimeOut;

// The sink used when LOAN_PRINTER is not set: one PDF document per print
// command, numbered with the first free number, in the current directory.
inline constexpr const char* kDefaultPrinter = "pdf:LOAN-%n.pdf";

// A device, a file, a pipe, a document or memory. A job is open() ... close().
class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  // Starts a job; false when the sink cannot be opened (the printer is not ready).
  virtual bool open() = 0;
  // Status byte of the open sink.
  virtual std::uint8_t status() = 0;
  // Hands the bytes on; false when they were not all taken.
  virtual bool write(const std::uint8_t* data, std::size_t n) = 0;
  // Ends the job: flushes; a document sink renders and writes its document.
  // False when that failed.
  virtual bool close() = 0;
  // True when a printer takes the bytes as they come (a printer device), so
  // that the text channel gives it time after each kanji.
  virtual bool is_printer() const { return false; }
};

// A sink for a LOAN_PRINTER value: "pdf:PATH" (PATH may hold %n, the first
// free running number) or "pdf,pins=N:PATH" (N 24 or 9, the printer model; a
// setting with other options is a document sink that never opens), "|command"
// (a pipe to sh -c command), a device path (a character device or FIFO;
// status from the LPGETSTATUS ioctl) or a file path (bytes appended).
std::unique_ptr<PrinterSink> make_printer_sink(const std::string& setting);

// How a document sink has its stream rendered: the printer model by its pins.
struct PrinterDocumentOptions {
  int pins = 24;  // 24 or 9
};

// Turns the printer stream of one job into the bytes of a document (PDF), or
// says why it could not. Registered by the layer that owns the renderer.
using PrinterDocumentRenderer =
    std::function<Result<std::string>(const std::vector<std::uint8_t>& stream, const PrinterDocumentOptions& options)>;
void set_printer_document_renderer(PrinterDocumentRenderer renderer);

// Memory sink for tests and automated runs: records every byte it takes.
struct MemoryPrinter {
  bool can_open = true;                                     // false: the printer is not ready
  std::uint8_t status = kPrinterReady;                      // the status byte it reports
  std::size_t accept_bytes = static_cast<std::size_t>(-1);  // it fails after taking this many
  bool is_printer = true;                                   // it stands for a printer device
};
void printer_use_memory(const MemoryPrinter& settings = {});
// Everything the memory sink took since the last printer_reset().
const std::vector<std::uint8_t>& printer_recorded();
// Jobs ended on the memory sink since the last printer_reset().
int printer_jobs_recorded();

// Replaces the sink (tests; LOAN_PRINTER is read when none was set).
void set_printer_sink(std::unique_ptr<PrinterSink> sink);

// The port. A job opens on printer_begin() or on the first call below that
// needs it, and ends with printer_end(). After a failed write every further
// byte of the job is refused at once, so a dead printer stops the job.
bool printer_begin();  // false: the sink cannot be opened
bool printer_job_open();
// True when the sink is a printer device (PrinterSink::is_printer).
bool printer_is_device();
std::uint8_t printer_status();                        // BIOS function 2; kPrinterFailed without a sink
std::uint8_t printer_put(std::uint8_t byte);          // BIOS function 0: status after the byte
bool printer_write(const void* data, std::size_t n);  // the device stream
// A byte of the open job was not taken, or bytes came with no job open and
// the sink would not open for them.
bool printer_failed();
// Ends the job; false when any byte of it was not taken or the sink could not
// finish it. True when no job was open.
bool printer_end();
// The file the last job wrote: the document of a document sink (its %n
// resolved) or the file a file sink appended to; empty when it wrote none
// (a device, a pipe, memory, a job that failed or printed nothing).
const std::string& printer_last_document();

// Drops the sink (LOAN_PRINTER is read again for the next job), the open job
// and the recording.
void printer_reset();

// How long a device or pipe may go without taking a byte before the write
// fails (and how long a pipe's command is waited for when the job ends).
inline constexpr int kPrinterTimeoutMs = 10'000;
void set_printer_timeout_ms(int ms);  // tests; printer_reset() restores the default

// The most a pipe's job may spend waiting on its command in all (writing,
// then waiting for it to read the rest and exit), however it trickles: past
// it the job fails. A device has only the time-out above, from byte to byte.
inline constexpr int kPrinterPipeJobLimitMs = 60'000;
void set_printer_pipe_job_limit_ms(int ms);  // tests; printer_reset() restores the default

}  // namespace platform
