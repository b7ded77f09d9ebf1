// record-writer --type GameConfig --in config.json --out data.bin
// record-writer --type GameConfig --decode --in data.bin [--out config.json]
//
// Writes a whole-record file from the JSON form of a record (the same keys the
// backend sends), or reads one back as JSON. Keys the record does not know are
// refused, so a misspelt key cannot silently fall back to a default.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/records/RecordCodec.h"
#include "foundation/records/RecordJson.h"
#include "online/backend/GameConfig.h"
#include "online/backend/TrackingEvent.h"
#include "platform/storage/Files.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct RecordKind {
  const char* name;
  // JSON text -> record file bytes; unknown keys are collected.
  std::function<Bytes(const std::string&, std::vector<std::string>&)> encode;
  // record file bytes -> indented JSON text.
  std::function<std::string(const Bytes&)> decode;
};

template <class T>
RecordKind Kind(const char* name) {
  return {name,
          [](const std::string& json, std::vector<std::string>& unknown) {
            return LumaFox::Records::EncodeRecordFile(LumaFox::Records::ParseJson<T>(json, &unknown));
          },
          [](const Bytes& bytes) {
            auto record = LumaFox::Records::DecodeRecordFile<T>(bytes);
            return record ? LumaFox::Records::ToJson(*record).dump(2) : std::string("null");
          }};
}

const std::vector<RecordKind>& Kinds() {
  static const std::vector<RecordKind> kinds = {
      Kind<LumaFox::GameConfig>("GameConfig"),
      Kind<LumaFox::SDK::TrackingEvents>("TrackingEvents"),
  };
  return kinds;
}

int Usage() {
  std::cerr << "usage: record-writer --type TYPE --in FILE.json --out FILE.bin\n"
               "       record-writer --type TYPE --decode --in FILE.bin [--out FILE.json]\n"
               "types:";
  for (const auto& k : Kinds()) std::cerr << " " << k.name;
  std::cerr << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string type, in, out;
  bool decode = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (arg == "--type") {
      if (!value(type)) return Usage();
    } else if (arg == "--in") {
      if (!value(in)) return Usage();
    } else if (arg == "--out") {
      if (!value(out)) return Usage();
    } else if (arg == "--decode") {
      decode = true;
    } else {
      std::cerr << "record-writer: unknown argument " << arg << "\n";
      return Usage();
    }
  }
  const RecordKind* kind = nullptr;
  for (const auto& k : Kinds())
    if (type == k.name) kind = &k;
  if (!kind || in.empty() || (!decode && out.empty())) return Usage();

  auto input = platform::ReadFileBytes(in);
  if (!input) {
    std::cerr << "record-writer: cannot read " << in << "\n";
    return 1;
  }

  std::string outputText;
  Bytes output;
  try {
    if (decode) {
      outputText = kind->decode(*input) + "\n";
      output.assign(outputText.begin(), outputText.end());
    } else {
      std::vector<std::string> unknown;
      output = kind->encode(std::string(input->begin(), input->end()), unknown);
      if (!unknown.empty()) {
        for (const auto& key : unknown) std::cerr << "record-writer: " << in << ": unknown key " << key << "\n";
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "record-writer: " << in << ": " << e.what() << "\n";
    return 1;
  }

  if (decode && out.empty()) {
    std::cout << outputText;
    return 0;
  }
  const std::filesystem::path outPath(out);
  if (outPath.has_parent_path() && !platform::CreateDirectories(outPath.parent_path())) {
    std::cerr << "record-writer: cannot create the folder of " << out << "\n";
    return 1;
  }
  if (!platform::WriteFileAtomic(outPath, output)) {
    std::cerr << "record-writer: cannot write " << out << "\n";
    return 1;
  }
  return 0;
}
