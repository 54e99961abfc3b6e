/*
 * Turns raw addresses into readable report lines. ModuleTable::snapshot copies the module list and
 * has to run first, since an empty table names nothing. describe_address then looks an address up
 * in that copy and reads the module's export table in memory for the closest name. report_stack
 * applies this to the instruction pointer and to the words on a stack, and sends each line through
 * report_line. Text is built in fixed local buffers, so long names and lines are cut.
 */
#include "code_addresses.h"

#include <tlhelp32.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

void ModuleTable::snapshot() {
    // Cleared first, so a failed snapshot leaves an empty table rather than an old one. Modules
    // beyond the capacity of 128 are left out.
    count_ = 0;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
    if (snap == INVALID_HANDLE_VALUE) return;
    MODULEENTRY32 entry{};
    // Module32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32First(snap, &entry); more && count_ < capacity; more = Module32Next(snap, &entry)) {
        ModuleRange& m = modules_[count_++];
        m.base = reinterpret_cast<uintptr_t>(entry.modBaseAddr);
        m.size = entry.modBaseSize;
        std::snprintf(m.name, sizeof m.name, "%s", entry.szModule);
    }
    CloseHandle(snap);
}

const ModuleRange* ModuleTable::find(uintptr_t address) const {
    // Comparing the offset with the size avoids computing base + size, which could overflow. The
    // end is exclusive: with base 0x10000 and size 0x5000, 0x14FFF is inside and 0x15000 is not.
    for (int i = 0; i < count_; i++)
        if (address >= modules_[i].base && address - modules_[i].base < modules_[i].size) return &modules_[i];
    return nullptr;
}

void report_line(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the whole text would need, which may exceed the buffer. At most
    // 510 characters are kept, and the newline then replaces the terminating null, as WriteFile
    // goes by the count.
    int n = std::vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    if (n < 0) return;
    if (n > static_cast<int>(sizeof line) - 2) n = sizeof line - 2;
    line[n++] = '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(n), &written, nullptr);
}

namespace {

// True when [address, address + size) is mapped and readable now: a module
// may have been unloaded since the table was taken.
bool readable(uintptr_t address, size_t size) {
    MEMORY_BASIC_INFORMATION info{};
    if (!VirtualQuery(reinterpret_cast<void*>(address), &info, sizeof info)) return false;
    if (info.State != MEM_COMMIT || (info.Protect & (PAGE_NOACCESS | PAGE_GUARD))) return false;
    // VirtualQuery describes one run of pages with equal protection, so a range that continues
    // into the next run counts as unreadable.
    return address + size <= reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
}

// The exported name with the highest address at or below rva, or null.
const char* nearest_export(uintptr_t base, uintptr_t rva, uintptr_t* export_rva) {
    if (!readable(base, sizeof(IMAGE_DOS_HEADER))) return nullptr;
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || !readable(base + dos->e_lfanew, sizeof(IMAGE_NT_HEADERS))) return nullptr;
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (!dir.VirtualAddress || !readable(base + dir.VirtualAddress, sizeof(IMAGE_EXPORT_DIRECTORY))) return nullptr;
    // The addresses in the export directory are offsets from the module base, so base is added to
    // each.
    auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
    auto* functions = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
    if (!readable(reinterpret_cast<uintptr_t>(names), exports->NumberOfNames * sizeof(DWORD)) ||
        !readable(reinterpret_cast<uintptr_t>(ordinals), exports->NumberOfNames * sizeof(WORD)) ||
        !readable(reinterpret_cast<uintptr_t>(functions), exports->NumberOfFunctions * sizeof(DWORD)))
        return nullptr;
    const char* best = nullptr;
    for (DWORD i = 0; i < exports->NumberOfNames; i++) {
        // Entry i of the name table pairs with entry i of the ordinal table, which in turn indexes
        // the function table. Names are sorted by spelling, not address, so the whole list is
        // searched. For rva 0x2010 and exports at 0x1000, 0x2000 and 0x3000, the one at 0x2000
        // wins.
        if (ordinals[i] >= exports->NumberOfFunctions) continue;
        DWORD at = functions[ordinals[i]];
        if (at > rva || (best && at <= *export_rva)) continue;
        best = reinterpret_cast<const char*>(base + names[i]);
        *export_rva = at;
    }
    return best;
}

}  // namespace

bool describe_address(const ModuleTable& modules, uintptr_t address, char* text, size_t size) {
    const ModuleRange* m = modules.find(address);
    if (!m) return false;
    uintptr_t rva = address - m->base;
    uintptr_t export_rva = 0;
    const char* name = nearest_export(m->base, rva, &export_rva);
    // An address 0x2010 into a module, with its nearest export at 0x2000, ends in "+0x2010
    // (Name+0x10)". Cutting the name at 80 characters keeps the text within report_stack's 200
    // bytes.
    if (name)
        std::snprintf(text, size, "%s+0x%lx (%.80s+0x%lx)", m->name, static_cast<unsigned long>(rva), name,
                      static_cast<unsigned long>(rva - export_rva));
    else
        std::snprintf(text, size, "%s+0x%lx", m->name, static_cast<unsigned long>(rva));
    return true;
}

void report_stack(const ModuleTable& modules, uintptr_t ip, uintptr_t sp, int most) {
    char text[200];
    if (describe_address(modules, ip, text, sizeof text)) report_line("  at %s", text);
    else report_line("  at %p", reinterpret_cast<void*>(ip));
    MEMORY_BASIC_INFORMATION stack{};
    // The region's end bounds the scan below; without it only the instruction pointer is reported.
    if (!VirtualQuery(reinterpret_cast<void*>(sp), &stack, sizeof stack)) return;
    auto* word = reinterpret_cast<const uintptr_t*>(sp);
    auto* end = reinterpret_cast<const uintptr_t*>(static_cast<const char*>(stack.BaseAddress) + stack.RegionSize);
    for (int shown = 0; word < end && shown < most; word++) {
        // Small numbers are dropped before the table search, as Windows maps nothing below
        // 0x10000. Only words that get a name count towards most.
        if (*word < 0x10000 || !describe_address(modules, *word, text, sizeof text)) continue;
        report_line("    %s", text);
        shown++;
    }
}
