// Naming code addresses for the host's reports (a crash, a process that
// does not end): which module an address is in, its offset there and the
// nearest exported name below it.
//
// Nothing here takes the loader lock or a C runtime lock, so a report can
// be written while another thread holds them: the module list is a copy
// taken beforehand, and text goes to standard error with WriteFile.
#pragma once

#include <windows.h>

#include <cstdint>

struct ModuleRange {
    uintptr_t base = 0;
    uintptr_t size = 0;
    char name[64] = "";
};

// The modules loaded now, copied.
class ModuleTable {
public:
    ModuleTable() = default;
    void snapshot();
    const ModuleRange* find(uintptr_t address) const;

private:
    static constexpr int capacity = 128;
    ModuleRange modules_[capacity];
    int count_ = 0;
};

// One formatted line to standard error, at once, without the C runtime's
// stream lock.
void report_line(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "module+0xoffset (ExportName+0xdelta)" for an address in a known module.
// False when the address is in none.
bool describe_address(const ModuleTable& modules, uintptr_t address, char* text, size_t size);

// The instruction pointer and then the words on the stack above sp that
// point into a module: likely return addresses, innermost first.
void report_stack(const ModuleTable& modules, uintptr_t ip, uintptr_t sp, int most);
