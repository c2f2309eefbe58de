#include "libs/slg/blocks_side_by_side.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "libs/pool/ordered_pool.h"
#include "libs/slg/block_cutter.h"
#include "libs/slg/slg_reader.h"
#include "libs/slg/smf_writer.h"

namespace slg {

namespace {

// The lines of a block held in memory; where the text's source failed after them, so does this.
class HeldSource : public MemorySource {
 public:
  HeldSource(std::string_view text, bool fails) : MemorySource(text), fails_(fails) {}
  bool failed() const override { return fails_; }

 private:
  bool fails_;
};

// A track chunk in memory, noting whether the chunk was taken back to be put in order: the
// writer of the SMF writes out what it holds at that point, and so does the assembly.
class ChunkSink : public StringSink {
 public:
  bool truncate(uint64_t size) override {
    taken_back_ = true;
    return StringSink::truncate(size);
  }
  bool taken_back() const { return taken_back_; }

 private:
  bool taken_back_ = false;
};

enum class BlockResult {
  kWaiting,
  kTrack,  // its block compiled into `chunk`
  kEnd,    // the text ended without another block
  kFault,  // `error`
};

// What compiling a block came to.
struct Compiled {
  BlockResult result = BlockResult::kWaiting;
  std::string chunk;
  std::string error;
  bool output_failed = false;
  bool taken_back = false;
};

struct Block {
  std::string text;
  size_t held = 0;  // the size of `text` while it waits for a worker
  bool read_failed = false;
  BlockContext context;
  Compiled compiled;
};

// The result of a reader that read (at most) one block.
void take_result(const SlgReader& reader, bool read, Compiled& compiled) {
  if (read) {
    compiled.result = BlockResult::kTrack;
  } else if (reader.error().empty()) {
    compiled.result = BlockResult::kEnd;
  } else {
    compiled.result = BlockResult::kFault;
    compiled.error = reader.error();
    compiled.output_failed = reader.output_failed();
  }
}

void compile_block(Block& block, TextEncoding encoding) {
  try {
    HeldSource source(block.text, block.read_failed);
    SlgReader reader(source, block.context, encoding);
    ChunkSink sink;
    SmfWriter writer(sink);
    const bool read = reader.read_track(writer) && writer.flush();
    take_result(reader, read, block.compiled);
    block.compiled.taken_back = sink.taken_back();
    if (read) block.compiled.chunk = sink.take();
  } catch (const std::bad_alloc&) {
    block.compiled.result = BlockResult::kFault;
    block.compiled.error = "out of memory";
  }
}

// Puts the blocks' tracks out in their order.
class Assembly {
 public:
  Assembly(SmfWriter& writer, Report* report) : writer_(writer), report_(report) {}

  // Takes a block's result in its turn; false once no block after it counts.
  bool take(Block& block) {
    // Where one writer would have written out what it held, an output that takes nothing fails
    // here too, before anything of this block counts.
    const Compiled& compiled = block.compiled;
    if (compiled.taken_back && !writer_.flush()) return write_failed();
    switch (compiled.result) {
      case BlockResult::kTrack:
        if (!writer_.put_chunk(reinterpret_cast<const uint8_t*>(compiled.chunk.data()),
                               compiled.chunk.size())) {
          return write_failed();
        }
        ++tracks_;
        return true;
      case BlockResult::kFault:
        report_->error = compiled.error;
        report_->output_failed = compiled.output_failed;
        failed_ = true;
        return false;
      case BlockResult::kEnd:
      case BlockResult::kWaiting:
        break;
    }
    return false;
  }

  // A track compiled into the writer itself.
  void add_track() { ++tracks_; }
  int tracks() const { return tracks_; }

  bool write_failed() {
    report_->error = "write error";
    report_->output_failed = true;
    failed_ = true;
    return false;
  }

  // Fills in the track count; false with the report made when anything failed.
  bool finish() {
    if (failed_) return false;
    if (!writer_.finish(tracks_)) return write_failed();
    return true;
  }

 private:
  SmfWriter& writer_;
  Report* report_;
  int tracks_ = 0;
  bool failed_ = false;
};

}  // namespace

bool slg_to_smf_side_by_side(ByteSource& in, ByteSink& out, Report* report, TextEncoding encoding,
                             int threads, const BlockLimits& limits) {
  BlockCutter cutter(in);
  SmfWriter writer(out);
  Assembly assembly(writer, report);
  BlockContext context;
  {
    // The header and the conductor, read from the first block as from the whole text.
    SlgReader reader(cutter, encoding);
    SmfHeader header;
    if (!reader.read_header(&header)) {
      report->error = reader.error();
      return false;
    }
    if (!writer.write_header(header.format, header.timebase)) return assembly.write_failed();
    Block conductor;
    take_result(reader, reader.read_track(writer), conductor.compiled);
    if (conductor.compiled.result != BlockResult::kTrack) {
      assembly.take(conductor);
      return assembly.finish();
    }
    assembly.add_track();
    context.header = reader.header();
    context.grid = reader.grid();
    context.last_number = cutter.block_number();
  }

  // The blocks in flight are the pool's, compiled on its threads and taken back in their order.
  // One thread more than `threads`: this one, which reads the text, only waits once it is read,
  // and a few large blocks decide the end (1 MB's four tracks: 0.0163 s against 0.0175 s).
  pool::OrderedPool<std::unique_ptr<Block>> compiling(threads + 1);
  size_t held = 0;  // the text of the blocks in flight
  // The memory of texts compiled serves the next ones: a new one costs more in fresh pages than
  // the copy into it.
  std::vector<std::string> spare_texts;
  size_t largest = 0;
  auto text_room = [&](Block& block) {
    if (!spare_texts.empty()) {
      block.text.swap(spare_texts.back());
      spare_texts.pop_back();
      block.text.clear();
    } else {
      block.text.reserve(std::min(limits.held_block, std::max<size_t>(2 * largest, 256 << 10)));
    }
  };
  auto spare = [&](Block& block) {
    largest = std::max(largest, block.text.size());
    if (spare_texts.size() < 2) spare_texts.push_back(std::move(block.text));
  };
  bool going_on = true;
  // The track of the first block in flight goes out, once compiled; after a fault nothing more
  // is compiled.
  auto take_first = [&] {
    std::unique_ptr<Block> first = std::move(compiling.take().value());
    going_on = assembly.take(*first);
    if (!going_on) compiling.stop();
    held -= first->held;
    spare(*first);
  };
  for (bool more = cutter.next_block(); more && going_on; more = cutter.next_block()) {
    // Room for the next block: what is compiled goes out, and a few blocks at most wait.
    while (going_on && compiling.waiting() > 0 &&
           (compiling.next_ready() || compiling.waiting() > static_cast<size_t>(threads) ||
            held + limits.held_block > limits.held_text)) {
      take_first();
    }
    if (!going_on) break;
    auto block = std::make_unique<Block>();
    text_room(*block);
    block->context = context;
    block->context.header.track_count = assembly.tracks() + static_cast<int>(compiling.waiting());
    block->context.line_number = cutter.lines_before();
    const bool whole = cutter.read_block(block->text, limits.held_block);
    if (!whole) {
      // Too large to hold: compiled as it is read, once the tracks before it are out.
      while (going_on && compiling.waiting() > 0) take_first();
      if (!going_on) break;
      PrefixedSource source(std::move(block->text), cutter);
      SlgReader reader(source, block->context, encoding);
      take_result(reader, reader.read_track(writer), block->compiled);
      context.last_number = cutter.block_number();
      if (block->compiled.result == BlockResult::kTrack) {
        assembly.add_track();
      } else {
        going_on = assembly.take(*block);
      }
      continue;
    }
    context.last_number = cutter.block_number();
    block->read_failed = cutter.failed();
    if (compiling.waiting() == 0 && block->text.size() < limits.small_block) {
      compile_block(*block, encoding);
      going_on = assembly.take(*block);
      spare(*block);
      continue;
    }
    block->held = block->text.size();
    held += block->held;
    compiling.add([block = std::move(block), encoding]() mutable {
      compile_block(*block, encoding);
      return std::move(block);
    });
  }
  while (going_on && compiling.waiting() > 0) take_first();
  return assembly.finish();
}

}  // namespace slg
