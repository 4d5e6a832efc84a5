// Stand-in behaviour of the planar graph of velmora.terrik.topology.graph:
// the consistency test that hands back a star, an index and a clean-up
// record.  No topology is computed.
//
// The star handed back is always a fresh handle: of the star handed in, or
// of a new star when none was.  That handle is also left in the clean-up
// record (nothing handed over yet), the handle the caller releases should
// it fail before it took the results over.  The index handed in comes back
// unchanged; a negative one is refused with ArgumentOutOfRangeException
// after the results and the record were filled, as a .NET method that
// fails half way leaves them, so that a test can reach the clean-up path.
#include "standin/interop/class_support.h"
#include "standin/interop/topology_graph_behaviour.h"
#include "standin/interop/topology_graph_names.h"

namespace standin::behaviour {

std::uint8_t planar_graph_is_area_labels_consistent(ClrHandle self, ClrHandle star, ClrHandle* star_out,
                                                    std::int32_t index, std::int32_t* index_out,
                                                    CleanupRecord* cleanup) {
    if (!standin::receiver(self)) return 0;
    ObjectRef object;
    if (star != 0) {
        object = standin::receiver(star);
        if (!object) return 0;
    } else {
        const TypeInfo* type = standin::find_type(::standin::names::Topology::Graph::EdgeEndStar);
        if (!type) {
            standin::raise("System.InvalidOperationException", "no EdgeEndStar type");
            return 0;
        }
        object = standin::new_object(type);
    }
    const ClrHandle fresh = standin::new_handle(object);
    if (star_out) *star_out = fresh;
    if (index_out) *index_out = index;
    if (cleanup) *cleanup = CleanupRecord{fresh, 0};
    if (index < 0) {
        standin::raise("System.ArgumentOutOfRangeException",
                       "Index was out of range. Must be non-negative and less than the size of the collection. "
                       "(Parameter 'geometryIndex')");
        return 0;
    }
    return 1;
}

}  // namespace standin::behaviour
