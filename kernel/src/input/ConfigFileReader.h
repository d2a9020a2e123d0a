#pragma once

#include <boost/filesystem/path.hpp>

#include "core/Config.h"
#include "input/json/JsonBinder.h"

// Reads the kernel configuration file into config, key by key in document order; throws on failure.
void readConfigFile(const boost::filesystem::path& file, core::Config& config);

// The top-level key table of the configuration file, bound around the file's path.
template <>
input::json::JsonBinder<core::Config>::JsonBinder(const boost::filesystem::path& file);

// Key tables of the nested objects; each applies its own binder to one object.
void bindMeshToolConfig(const input::json::Object& object, core::Config& config);
void bindGmshConfig(const input::json::Object& object, core::Config& config);
void bindMeshCacheConfig(const input::json::Object& object, core::Config& config, const boost::filesystem::path& file);
void bindProcessingConfig(const input::json::Object& object, core::Config& config);
void bindExporterList(const input::json::Value& value, core::Config& config);
