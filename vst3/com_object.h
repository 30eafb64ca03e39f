#pragma once
// What every object of ours behind VST 3 interfaces does alike: it counts
// its references (it starts with one, its maker's, and deletes itself at the
// last release) and answers queryInterface with the pointer its class gives
// for the ID, counting the reference it hands out.
//
//   class View final : public vst3::ComObject<View, IPlugView, ITimerHandler> {
//    public:
//     void* interfaceFor(const TUID iid);  // the pointer for iid, or null
//   };
//
// The methods are those of every interface listed at once; the template adds
// no data before the interfaces, so each keeps its place in the object.

#include <atomic>

#include "vst3/vst3_abi.h"

namespace vst3 {

template <class Derived, class... Interfaces>
class ComObject : public Interfaces... {
 public:
  tresult TONMARK_VST3_API queryInterface(const TUID iid, void** obj) override {
    if (obj == nullptr) return kInvalidArgument;
    *obj = static_cast<Derived*>(this)->interfaceFor(iid);
    if (*obj == nullptr) return kNoInterface;
    addRef();
    return kResultOk;
  }
  uint32 TONMARK_VST3_API addRef() override { return ++refs_; }
  uint32 TONMARK_VST3_API release() override {
    const uint32 left = --refs_;
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 private:
  std::atomic<uint32> refs_{1};
};

}  // namespace vst3
