/*
 * Runs the kernel once: it settles threading, prints the banner, lets a CommandCenter built from
 * the command line do the work and returns its exit code. An exception that escapes the run is
 * printed to standard output and ends the process with code 1.
 */
#include <exception>
#include <iostream>

#include <Eigen/Core>

#include "cmd/CommandCenter.h"
#include "cmd/CommandLine.h"
#include "core/Banner.h"
#include "core/VANTOException.h"
#include "platform/Threads.h"

int main(int argc, char** argv)
{
    platform::settleThreadEnvironment(argv);
    Eigen::initParallel();
    printBanner("Velmora (VANTO)", std::cout);
    int exitCode = 0;
    try {
        CommandCenter commandCenter(CommandLine(argc, argv));
        commandCenter.run();
        exitCode = commandCenter.exitCode();
    } catch (const VANTOException& e) {
        const std::string text = e.what();
        printKernelErrorLine(text, std::cout);
        std::cout << "kernel abort" << std::endl << std::endl;
        return 1;
    } catch (const std::exception& e) {
        const std::string text = e.what();
        printKernelErrorLine(text, std::cout);
        std::cout << "kernel abort" << std::endl << std::endl;
        return 1;
    } catch (...) {
        // Reached by thrown objects not derived from std::exception, which offer no message to
        // print.
        std::cout << std::endl << "error: unknown runtime exception in main kernel" << std::endl;
        std::cout << "kernel abort" << std::endl << std::endl;
        return 1;
    }
    std::cout << std::endl << std::endl;
    return exitCode;
}
