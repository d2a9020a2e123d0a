/*
 * Ties the Xerces-C platform calls to an object's construction and destruction, and logs both
 * after they return.
 */
#include "core/XMLResources.h"

#include <xercesc/util/PlatformUtils.hpp>

#include "core/logging/LogService.h"

XMLResources::XMLResources()
{
    xercesc::XMLPlatformUtils::Initialize();
    logging::LogService::log("xerces initialized");
}

XMLResources::~XMLResources()
{
    xercesc::XMLPlatformUtils::Terminate();
    logging::LogService::log("xerces shutdown");
}
