#pragma once

#include <boost/filesystem/path.hpp>

#include "core/Config.h"
#include "input/json/JsonBinder.h"

// Reads the kernel configuration file into config, key by key in document order; throws on failure.
void readConfigFile(const boost::filesystem::path& file, input::Config& config);

// Key tables of the configuration file; each applies its own binder to one object.
void bindConfigKeys(input::json::JsonBinder<input::Config>& binder, const boost::filesystem::path& file);
void bindMeshToolConfig(const json_spirit::Object& object, input::Config& config);
void bindGmshConfig(const json_spirit::Object& object, input::Config& config);
void bindMeshCacheConfig(const json_spirit::Object& object, input::Config& config,
                         const boost::filesystem::path& file);
void bindProcessingConfig(const json_spirit::Object& object, input::Config& config);
void bindExporterList(const json_spirit::Value& value, input::Config& config);
