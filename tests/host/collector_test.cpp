// The collector frees what nothing reaches and keeps what a root holds.

#include "maxscript/maxscript.h"
#include "collector_stats.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace {

// Counts its own destruction, so a test sees exactly when it is freed.
class Probe : public Value {
public:
    // The counter is borrowed, so it must still exist when a collection runs the destructor. The
    // held value is not rooted by being passed here; it lives only as long as something reaches
    // this probe.
    explicit Probe(int* destroyed, Value* held = nullptr) : Value(&Value_class), destroyed(destroyed), held(held) {}
    ~Probe() override { ++*destroyed; }
    // Marking is what carries reachability from a probe to the value it holds: without it a
    // collection would free the inner value under a living outer one. The default for held is
    // null, so null is passed on here too.
    void gc_trace() override { gc_mark(held); }
    int* destroyed;
    Value* held;
};

TEST(Collector, FreesAnUnreachableValue) {
    int destroyed = 0;
    // The pointer is dropped at once, so no frame, protection or global holds the probe and a
    // single collection must free it.
    new (GC_IN_HEAP) Probe(&destroyed);
    collect_garbage();
    EXPECT_EQ(destroyed, 1);
}

TEST(Collector, KeepsAValueInARootFrameUntilTheFrameIsPopped) {
    int destroyed = 0;
    {
        ScopedAllocFrame frame;
        root_in_frame(new (GC_IN_HEAP) Probe(&destroyed));
        collect_garbage();
        EXPECT_EQ(destroyed, 0);
    }
    // Leaving the block only drops the root. The probe is destroyed by this collection, not by the
    // closing brace.
    collect_garbage();
    EXPECT_EQ(destroyed, 1);
}

TEST(Collector, KeepsAProtectedValueAndWhatItHolds) {
    int destroyed_outer = 0, destroyed_inner = 0;
    // Only the outer probe gets protected below; the inner one survives solely through the outer's
    // gc_trace.
    auto* outer = new (GC_IN_HEAP) Probe(&destroyed_outer, new (GC_IN_HEAP) Probe(&destroyed_inner));
    protect_value(outer);
    protect_value(outer);  // protections nest
    collect_garbage();
    // Two protections less one leaves one, so the next collection must still keep both probes.
    unprotect_value(outer);
    collect_garbage();
    EXPECT_EQ(destroyed_outer + destroyed_inner, 0);
    unprotect_value(outer);
    collect_garbage();
    EXPECT_EQ(destroyed_outer, 1);
    EXPECT_EQ(destroyed_inner, 1);
}

TEST(Collector, AProtectedValueHolderKeepsItsValueWhereverItIsMoved) {
    int destroyed = 0;
    ProtectedValue first(new (GC_IN_HEAP) Probe(&destroyed));
    Value* value = first.get();
    ProtectedValue second(std::move(first));
    // A moved-from holder must be empty, or its destructor would end a protection that now belongs
    // to the second holder.
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), value);
    ProtectedValue third;
    third = std::move(second);
    collect_garbage();
    EXPECT_EQ(destroyed, 0);
    // Counted with the value's other protections.
    protect_value(value);
    // The count goes from 2 to 1 here, so the value survives until the plain unprotect_value below
    // takes it to 0.
    third.reset();
    collect_garbage();
    EXPECT_EQ(destroyed, 0);
    unprotect_value(value);
    collect_garbage();
    EXPECT_EQ(destroyed, 1);
}

TEST(Collector, AProtectedValueHolderEndsItsProtectionWhenItEndsOrTakesAnother) {
    int destroyed_first = 0, destroyed_second = 0;
    {
        ProtectedValue holder(new (GC_IN_HEAP) Probe(&destroyed_first));
        // The assignment must end the first probe's protection and take over the temporary's. The
        // temporary dies at the end of this statement and must not release the second probe with
        // it.
        holder = ProtectedValue(new (GC_IN_HEAP) Probe(&destroyed_second));
        collect_garbage();
        EXPECT_EQ(destroyed_first, 1);
        EXPECT_EQ(destroyed_second, 0);
    }
    collect_garbage();
    EXPECT_EQ(destroyed_second, 1);
}

TEST(Collector, KeepsGlobalsAndPermanentValues) {
    int destroyed_global = 0, destroyed_permanent = 0;
    Value* name = Name::intern("collectorTestGlobal");
    set_global(name, new (GC_IN_HEAP) Probe(&destroyed_global));
    // Nothing keeps this pointer, yet the value must survive: the placement alone exempts it from
    // collection.
    new (GC_PERMANENT) Probe(&destroyed_permanent);
    collect_garbage();
    EXPECT_EQ(destroyed_global, 0);
    EXPECT_EQ(destroyed_permanent, 0);
    // Storing null in the global takes away the probe's only root.
    set_global(name, nullptr);
    collect_garbage();
    EXPECT_EQ(destroyed_global, 1);
}

TEST(Collector, AValueWhoseArgumentsAllocateIsStillCollected) {
    int destroyed = 0;
    // The outer block is handed out before the inner value is built.
    new (GC_IN_HEAP) Probe(&destroyed, new (GC_IN_HEAP) Probe(&destroyed));
    collect_garbage();
    // Both probes share one counter, so 2 means the outer and the inner were each freed once.
    EXPECT_EQ(destroyed, 2);
}

TEST(Collector, ACycleWithNoRootIsFreed) {
    int destroyed = 0;
    {
        ScopedAllocFrame frame;
        // The first probe is rooted because allocating the second may itself collect under stress.
        // The second needs no root, as nothing is allocated before it is linked into the first.
        auto* a = static_cast<Probe*>(root_in_frame(new (GC_IN_HEAP) Probe(&destroyed)));
        auto* b = new (GC_IN_HEAP) Probe(&destroyed, a);
        a->held = b;
    }
    // Each probe is still held by the other, so only marking from the roots can tell that the pair
    // is unreachable.
    collect_garbage();
    EXPECT_EQ(destroyed, 2);
}

// UINTPTR_MAX / 0xFF has the value 0x01 in every byte, so multiplying by 0xDD gives the fill
// pattern for any pointer size.
TEST(Collector, FreedValuesArePoisoned) {
    // This must be an assertion that stops the test: the read through the dead pointer below
    // relies on the block being kept in quarantine.
    ASSERT_TRUE(gc_poisoning());
    int destroyed = 0;
    auto* dead = new (GC_IN_HEAP) Probe(&destroyed);
    collect_garbage();
    ASSERT_EQ(destroyed, 1);
    // The block is quarantined and filled: its class pointer is poison now.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(dead->tag), UINTPTR_MAX / 0xFF * 0xDD);  // every byte 0xDD
}

TEST(Collector, EveryValueIsAlignedForAnyMemberType) {
    struct alignas(std::max_align_t) Wide : Value {
        Wide() : Value(&Value_class) {}
        long double member = 0;
    };
    // One frame spans the whole loop, so all 64 * 3 = 192 values stay alive and no address is
    // handed out twice.
    ScopedAllocFrame frame;
    for (int i = 0; i < 64; i++) {
        Value* values[] = {root_in_frame(new (GC_IN_HEAP) Wide), root_in_frame(new (GC_IN_HEAP) String("x")),
                           root_in_frame(new (GC_IN_HEAP) Point2Value(1, 2))};
        for (Value* v : values) ASSERT_EQ(reinterpret_cast<uintptr_t>(v) % alignof(std::max_align_t), 0u);
    }
}

TEST(Collector, TheQuarantineOfFreedValuesIsBounded) {
    ASSERT_TRUE(gc_poisoning());
    struct Big : Value {
        Big() : Value(&Value_class) {}
        char payload[1 << 16];
    };
    // 192 MB freed in all: far more than the quarantine may keep.
    for (int round = 0; round < 3; round++) {
        // A round makes 1024 values with 65536 bytes of payload each, which is 64 MB before
        // Value's own fields are added. Even the last round alone therefore exceeds the upper
        // bound checked below, and the quarantine has to let blocks go.
        for (int i = 0; i < 1024; i++) new (GC_IN_HEAP) Big;
        collect_garbage();
    }
    GcStats stats = gc_stats();
    EXPECT_GT(stats.quarantined_bytes, 32u << 20);  // poisoning still keeps the recent ones
    EXPECT_LE(stats.quarantined_bytes, 64u << 20);
}

// Runs in the second pass of tools/test (MXS_GC_STRESS=1).
TEST(CollectorStress, AnUnrootedValueIsFreedAtTheNextAllocation) {
    if (!gc_stress()) GTEST_SKIP() << "needs MXS_GC_STRESS=1";
    int destroyed = 0, kept_destroyed = 0;
    {
        ScopedAllocFrame frame;
        // The rooted probe is the control: the collections forced by later allocations must pass
        // over it.
        root_in_frame(new (GC_IN_HEAP) Probe(&kept_destroyed));
        new (GC_IN_HEAP) Probe(&destroyed);
        // The collection happens when an allocation starts, so a new value is untouched until the
        // next one.
        EXPECT_EQ(destroyed, 0);
        new (GC_IN_HEAP) Probe(&destroyed);  // this allocation collects the first
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(kept_destroyed, 0);
    }
}

TEST(CollectorStress, ABlockWhoseConstructionHasNotBegunIsNeitherTracedNorFreed) {
    if (!gc_stress()) GTEST_SKIP() << "needs MXS_GC_STRESS=1";
    int destroyed = 0;
    ScopedAllocFrame frame;
    // The outer block waits, raw, while the inner value is made.
    auto* outer = static_cast<Probe*>(root_in_frame(new (GC_IN_HEAP) Probe(&destroyed, new (GC_IN_HEAP) Probe(&destroyed))));
    new (GC_IN_HEAP) Probe(&destroyed);
    // The previous loose probe goes at this allocation, while this one stays alive. All four
    // probes share the counter, so exactly 1 also shows that the outer and inner ones were spared.
    new (GC_IN_HEAP) Probe(&destroyed);
    EXPECT_EQ(destroyed, 1);  // only the first loose one so far
    EXPECT_NE(outer->held, nullptr);
    // Reading a field of the inner probe shows that it is intact: a freed and filled block would
    // not give back the counter's address.
    EXPECT_EQ(static_cast<Probe*>(outer->held)->destroyed, &destroyed);
}

// Construction fails after the block is handed out.
class ThrowingProbe : public Value {
public:
    // The Value base is complete when this throws, so its destructor runs, but the one of
    // ThrowingProbe does not. C++ then calls the operator delete that matches the placement.
    ThrowingProbe() : Value(&Value_class) { throw RuntimeError("construction failed"); }
};

TEST(Allocation, ABlockWhoseConstructorThrowsGoesBackToTheCollector) {
    for (GcPlacement placement : {GC_IN_HEAP, GC_ON_STACK}) {
        collect_garbage();  // nothing left for a collection at the allocation to free
        GcStats before = gc_stats();
        EXPECT_THROW(new (placement) ThrowingProbe, MAXScriptException);
        GcStats after = gc_stats();
        EXPECT_EQ(after.live_values, before.live_values) << "placement " << int(placement);
        // An increase of exactly one shows that the failed new returned its own block, with no
        // collection in between.
        EXPECT_EQ(after.freed_total, before.freed_total + 1) << "placement " << int(placement);
    }
}

TEST(Allocation, AHeapThatYieldsNoBlockGivesNullToTheAllocatorsAndBadAllocToNew) {
    int destroyed = 0;
    // Each of the four attempts below uses up one refusal, two by calling the allocators and two
    // through new; the fifth attempt succeeds.
    gc_refuse_allocations(4);
    EXPECT_EQ(Collectable::heap_alloc(sizeof(Probe)), nullptr);
    EXPECT_EQ(Collectable::stack_alloc(sizeof(Probe)), nullptr);
    EXPECT_THROW(new (GC_IN_HEAP) Probe(&destroyed), std::bad_alloc);
    EXPECT_THROW(new (GC_ON_STACK) Probe(&destroyed), std::bad_alloc);
    // The refusal is used up: the heap yields blocks again.
    ScopedAllocFrame frame;
    EXPECT_NE(root_in_frame(new (GC_IN_HEAP) Probe(&destroyed)), nullptr);
    // The failed news threw before any constructor ran, so they left no probe to destroy, and the
    // one that was made is still rooted.
    EXPECT_EQ(destroyed, 0);
}

TEST(Collector, StaticValuesAreNeverCollected) {
    collect_garbage();
    // A freed value would have its class pointer overwritten, so an intact tag shows that the
    // static value survived the collection.
    EXPECT_EQ(undefined->tag, &Undefined_class);
    EXPECT_EQ(Name::intern("Integer"), Name::intern("integer"));
    EXPECT_EQ(Integer::intern(5)->value, 5);
}

}  // namespace
