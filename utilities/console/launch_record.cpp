#include "launch_record.h"

#include "maxscript/streams.h"
#include "maxscript/threads.h"

LaunchRecord::~LaunchRecord() {
    primary_thread.reset();
    process.reset();
    read_end.reset();
    write_end.reset();
    unprotect_value(output);
}

void LaunchRecord::keep_output(CharStream* stream) {
    protect_value(stream);
    output = stream;
}
