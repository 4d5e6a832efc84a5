// Scripted answers: what a delegate of a type answers next, queued by a test
// (standin/CONTROL.md, "Scripted answers").
#include "standin/runtime/state.h"

#include <cmath>
#include <deque>

namespace standin {
namespace {

// What one delegate can answer, the yardstick queue holds a new answer against. accepts is a mask
// of kAnswer* bits, and min and max are inclusive and matter for integer answers alone.
struct Shape {
    std::int32_t accepts = 0;
    std::int64_t min = 0;
    std::int64_t max = 0;
    std::string target;  // empty: any object
    // Wording for refusals, which read "Type::delegate gives " followed by this text.
    std::string result;
};

// One answer waiting for delivery. A default-made one is already an exception, as kind starts at
// 0; standin_answer_raise builds on that. For an object answer exception_type carries the name of
// the type to create, and queue resolves it into object_type.
struct Queued {
    std::int32_t kind = 0;  // one kAnswer* bit, 0 for an exception
    Value value;
    const TypeInfo* object_type = nullptr;
    std::string exception_type;
    std::optional<std::string> message;
};

struct Answers {
    std::map<std::string, Shape, std::less<>> shapes;  // keyed "Type::delegate"
    // An emptied deque must not stay in the map: take_answer calls front() on what it finds
    // without a check, and any_queued is derived from whether the map has keys.
    std::map<std::string, std::deque<Queued>, std::less<>> queues;
    std::string refusal;
};

// Never destroyed, as the runtime's state; guarded by its mutex.
Answers& answers() {
    static Answers* made = new Answers;
    return *made;
}

// !queues.empty(), readable without the lock: a delegate with no answer
// queued anywhere takes no lock.
std::atomic<bool> any_queued{false};

const char* kind_name(std::int32_t kind) {
    switch (kind) {
        case kAnswerNull: return "a null";
        case kAnswerBool: return "a bool";
        case kAnswerInt: return "an integer";
        case kAnswerDouble: return "a double";
        case kAnswerStr: return "a string";
        case kAnswerObject: return "an object";
        default: return "an exception";
    }
}

// Keeps the reason for standin_answer_refusal and returns -1, so that a caller can refuse in one
// return statement. The caller must hold the state mutex. A later success does not clear the text.
std::int32_t refuse(Answers& a, std::string why) {
    a.refusal = std::move(why);
    return -1;
}

// Queues one answer after checking it against the delegate's shape.
std::int32_t queue(const char* type, const char* delegate, Queued answer) {
    auto& s = detail::state();
    Lock lock(s.mutex);
    Answers& a = answers();
    if (!type || !delegate) return refuse(a, "a null type or delegate name");
    std::string key = detail::rule_key(type, delegate);
    auto shape = a.shapes.find(key);
    // A missing shape has two causes, told apart for the test's sake: the type name is unknown, or
    // the type exists but this delegate was never registered as taking answers.
    if (shape == a.shapes.end()) {
        if (!find_type(type)) return refuse(a, std::string("no type ") + type + " (give the .NET full name)");
        return refuse(a, std::string(type) + " has no delegate " + delegate + " that takes answers");
    }
    const Shape& fits = shape->second;
    const std::string where = std::string(type) + "::" + delegate + " gives " + fits.result;
    // Kind 0 skips the mask, so an exception can be queued for whichever delegate has a shape,
    // whatever it accepts.
    if (answer.kind != 0 && (fits.accepts & answer.kind) == 0)
        return refuse(a, where + ": " + kind_name(answer.kind) + " does not fit");
    if (answer.kind == kAnswerInt) {
        const std::int64_t value = std::get<std::int64_t>(answer.value);
        // Both bounds belong to the range: with min 0 and max 255, 255 is queued and 256 is
        // refused.
        if (value < fits.min || value > fits.max)
            return refuse(a, where + ": " + std::to_string(value) + " is out of its range");
    }
    if (answer.kind == kAnswerObject) {
        const std::string& name = answer.exception_type;  // the runtime type's name, here
        // Resolved while queueing, so that a wrong name is refused to the test at once and
        // take_answer can create the object without a lookup that may fail.
        answer.object_type = find_type(name);
        if (!answer.object_type) return refuse(a, where + ": no type " + name);
        if (answer.object_type->is_interface) return refuse(a, where + ": " + name + " is an interface");
        if (!fits.target.empty()) {
            const TypeInfo* target = find_type(fits.target);
            if (target && !is_assignable(answer.object_type, target))
                return refuse(a, where + ": " + name + " is no " + fits.target);
        }
    }
    if (answer.kind == 0 && answer.exception_type.empty()) return refuse(a, where + ": an exception needs a type");
    // The answer joins the back and take_answer takes from the front, so answers come out in the
    // order they were queued. The flag is raised under the same lock, after the push.
    a.queues[key].push_back(std::move(answer));
    any_queued = true;
    return 0;
}

}  // namespace

// Registering a delegate again replaces its shape. Answers already queued under that key stay and
// are not checked anew.
void register_answer_shapes(const char* type, const AnswerShape* shapes, std::size_t count) {
    shielded([&] {
        auto& s = detail::state();
        Lock lock(s.mutex);
        Answers& a = answers();
        for (std::size_t i = 0; i < count; ++i) {
            Shape shape;
            shape.accepts = shapes[i].accepts;
            shape.min = shapes[i].min;
            shape.max = shapes[i].max;
            // A std::string cannot be built from a null pointer, so null becomes empty, which for
            // target means that no assignability check is made.
            shape.target = shapes[i].target ? shapes[i].target : "";
            shape.result = shapes[i].result ? shapes[i].result : "";
            a.shapes[detail::rule_key(type, shapes[i].delegate)] = std::move(shape);
        }
    });
}

// Removes and returns the next answer of the delegate. given stays false when there is none; an
// exception sets both given and raised and leaves value alone.
Answer take_answer(std::string_view type, std::string_view delegate) {
    Answer out;
    // Relaxed order is enough because the flag only decides whether to look; the queues themselves
    // are read under the mutex.
    if (!any_queued.load(std::memory_order_relaxed)) return out;
    Queued taken;
    {
        auto& s = detail::state();
        Lock lock(s.mutex);
        Answers& a = answers();
        auto found = a.queues.find(detail::rule_key(type, delegate));
        // The flag covers all delegates together, so it can be set while this one has nothing
        // queued.
        if (found == a.queues.end()) return out;
        taken = std::move(found->second.front());
        found->second.pop_front();
        if (found->second.empty()) a.queues.erase(found);
        // Recomputed under the lock, so that taking the last answer restores the path without a
        // lock.
        any_queued = !a.queues.empty();
    }
    out.given = true;
    if (taken.kind == 0) {
        // Raised outside the lock: the exception callback runs Python code.
        raise_nullable(taken.exception_type.c_str(), taken.message ? taken.message->c_str() : nullptr);
        out.raised = true;
        return out;
    }
    if (taken.kind == kAnswerObject) {
        // The object is created at delivery, so two queued answers of the same type yield two
        // separate objects.
        out.value = Value(new_object(taken.object_type));
        return out;
    }
    out.value = std::move(taken.value);
    return out;
}

}  // namespace standin

namespace {

standin::Queued value_answer(std::int32_t kind, standin::Value value) {
    standin::Queued answer;
    answer.kind = kind;
    answer.value = std::move(value);
    return answer;
}

}  // namespace

extern "C" {

std::int32_t standin_answer_null(const char* type, const char* delegate) {
    return standin::shielded(std::int32_t{-1}, [&] {
        return standin::queue(type, delegate, value_answer(standin::kAnswerNull, std::monostate{}));
    });
}

std::int32_t standin_answer_bool(const char* type, const char* delegate, std::int32_t value) {
    return standin::shielded(std::int32_t{-1}, [&] {
        // The comparison turns any non-zero number into true and gives the Value a bool rather
        // than an integer.
        return standin::queue(type, delegate, value_answer(standin::kAnswerBool, value != 0));
    });
}

std::int32_t standin_answer_int(const char* type, const char* delegate, std::int64_t value) {
    return standin::shielded(std::int32_t{-1}, [&] {
        return standin::queue(type, delegate, value_answer(standin::kAnswerInt, value));
    });
}

std::int32_t standin_answer_double(const char* type, const char* delegate, double value) {
    return standin::shielded(std::int32_t{-1}, [&] {
        return standin::queue(type, delegate, value_answer(standin::kAnswerDouble, value));
    });
}

std::int32_t standin_answer_str(const char* type, const char* delegate, const char* value) {
    return standin::shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        if (!value) {
            // This path does not reach queue, which takes the lock itself, so the lock that refuse
            // needs is taken here.
            standin::Lock lock(standin::detail::state().mutex);
            return standin::refuse(standin::answers(), "a null string: queue a null answer instead");
        }
        return standin::queue(type, delegate, value_answer(standin::kAnswerStr, standin::from_utf8(value)));
    });
}

std::int32_t standin_answer_object(const char* type, const char* delegate, const char* runtime_type) {
    return standin::shielded(std::int32_t{-1}, [&] {
        standin::Queued answer;
        answer.kind = standin::kAnswerObject;
        answer.exception_type = runtime_type ? runtime_type : "";
        return standin::queue(type, delegate, std::move(answer));
    });
}

std::int32_t standin_answer_raise(const char* type, const char* delegate, const char* exception_type,
                                  const char* message) {
    return standin::shielded(std::int32_t{-1}, [&] {
        standin::Queued answer;
        answer.exception_type = exception_type ? exception_type : "";
        // A null message stays absent and reaches raise_nullable as a null pointer, distinct from
        // an empty message.
        if (message) answer.message = std::string(message);
        return standin::queue(type, delegate, std::move(answer));
    });
}

// Returns -1 for a null name or a delegate without a shape, and 0 for a known delegate with
// nothing queued.
std::int32_t standin_answers_queued(const char* type, const char* delegate) {
    return standin::shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        if (!type || !delegate) return -1;
        auto& s = standin::detail::state();
        standin::Lock lock(s.mutex);
        standin::Answers& a = standin::answers();
        std::string key = standin::detail::rule_key(type, delegate);
        if (a.shapes.find(key) == a.shapes.end()) return -1;
        auto found = a.queues.find(key);
        return found == a.queues.end() ? 0 : static_cast<std::int32_t>(found->second.size());
    });
}

// Clears in three widths: a null type drops all queues, a null delegate those of one type, and two
// names a single queue. Shapes and the last refusal stay.
void standin_clear_answers(const char* type, const char* delegate) {
    standin::shielded([&] {
        auto& s = standin::detail::state();
        standin::Lock lock(s.mutex);
        standin::Answers& a = standin::answers();
        if (!type) {
            a.queues.clear();
        } else if (!delegate) {
            // The map is sorted, so the keys of one type lie side by side from lower_bound on.
            // With the prefix "A::", "A::x" and "A::y" are erased and the loop stops at "AB::x".
            // erase returns the next iterator, as the erased one is no longer valid.
            const std::string prefix = standin::detail::rule_key(type, "");
            for (auto it = a.queues.lower_bound(prefix); it != a.queues.end() && it->first.rfind(prefix, 0) == 0;)
                it = a.queues.erase(it);
        } else {
            a.queues.erase(standin::detail::rule_key(type, delegate));
        }
        standin::any_queued = !a.queues.empty();
    });
}

const char* standin_answer_refusal(void) {
    return standin::shielded(static_cast<const char*>(nullptr), [&]() -> const char* {
        auto& s = standin::detail::state();
        standin::Lock lock(s.mutex);
        // A copy of its own, so that a later refusal does not change text already handed out. The
        // pointer holds until the next call here, which overwrites the copy. Before the first
        // refusal the text is empty, not null.
        static std::string* kept = new std::string;
        *kept = standin::answers().refusal;
        return kept->c_str();
    });
}

}  // extern "C"
