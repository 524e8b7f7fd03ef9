#pragma once
// vx7ctl's JSON checked against its published schema, by python3-jsonschema.
#include <filesystem>
#include <fstream>
#include <string>

#include "sim_process.h"

namespace vx7::test {

// True when `json` is valid against `schema`; `why` holds the validator's complaint otherwise.
// The JSON is written into `scratch` (a folder of the test's own) for the validator to read.
inline bool MatchesJsonSchema(const std::string& schema, const std::filesystem::path& scratch,
                              const std::string& json, std::string& why)
{
    const auto file = scratch / "out.json";
    std::ofstream(file) << json;
    const auto r = RunProgram(
        {"/usr/bin/python3", "-c",
         "import json, sys, jsonschema\n"
         "jsonschema.validate(json.load(open(sys.argv[2])), json.load(open(sys.argv[1])))\n",
         schema, file.string()});
    why = r.err;
    return r.status == 0;
}

}  // namespace vx7::test
