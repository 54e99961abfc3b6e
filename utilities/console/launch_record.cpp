/*
 * Closes the handles before the stream's protection, a member, is destroyed.
 */
#include "launch_record.h"

LaunchRecord::~LaunchRecord() {
    primary_thread.reset();
    process.reset();
    read_end.reset();
    write_end.reset();
}
