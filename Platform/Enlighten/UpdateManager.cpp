/*
 * Turns calls on the host thread into commands that change the worker's systems, probe sets,
 * lights and environment. Two sets of GUID-sorted lists hold the objects: the host lists change at
 * once and answer the Find calls, while the worker lists change when a command executes. An object
 * passes from the caller to its add command, then to the worker list, then to a removed list that
 * waits for destruction. Changes that can alter the lighting end in MarkAll, so the next passes
 * solve again. Queue order matters, because a removal followed by an add of the same GUID must
 * reach the worker in that order.
 */
#include "Platform/Enlighten/UpdateManager.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/KitMath.h"
#include "Platform/Enlighten/Systems.h"
#include "Platform/Enlighten/ThreadGroup.h"

#include <cmath>
#include <cstring>

namespace Enlighten
{
    // The worker-side operations the queued commands reach.
    class CpuUpdateManagerCommands
    {
    public:
        // The manager's header befriends this class, and the command classes below, which live in
        // an unnamed namespace, reach the protected worker operations through it.
        static void AddSystem(CpuUpdateManager& m, CpuSystem* s) { m.WorkerAddSystem(s); }
        static void RemoveSystem(CpuUpdateManager& m, const Geo::GeoGuid& g) { m.WorkerRemoveSystem(g); }
        static void AddProbeSet(CpuUpdateManager& m, BaseProbeSet* p) { m.WorkerAddProbeSet(p); }
        static void RemoveProbeSet(CpuUpdateManager& m, const Geo::GeoGuid& g) { m.WorkerRemoveProbeSet(g); }
        // The system is looked up when the command runs, not when it is queued, so a system
        // removed in between is simply not found and nothing happens.
        static void ReleaseSolutionSpaces(CpuUpdateManager& m, const Geo::GeoGuid& g)
        {
            if (CpuSystem* system = m.WorkerFindSystem(g))
                system->ReleaseSolutionSpaces();
        }
        static void RemoveLight(CpuUpdateManager& m, const Geo::GeoGuid& g)
        {
            // StoreLight keeps one record per GUID, so the search can stop at the first match. An
            // unknown GUID leaves the systems unmarked.
            for (size_t i = 0; i < m.m_Lights.Size(); ++i)
                if (m.m_Lights[i].guid == g)
                {
                    m.m_Lights.RemoveAt(i);
                    m.MarkAll();
                    return;
                }
        }
        static void SetEnvironment(CpuUpdateManager& m, const Geo::GeoGuid& g, int32_t resolution, const float* cube)
        {
            // Only the projected coefficients are kept. The cube belongs to the command and is
            // freed with it, so no pointer to it may be stored here.
            ProjectEnvironmentToSH(cube, resolution, m.m_EnvironmentSH);
            m.m_EnvironmentGuid = g;
            m.m_HasEnvironment = true;
            m.MarkAll();
        }
        static void RemoveEnvironment(CpuUpdateManager& m, const Geo::GeoGuid& g)
        {
            // There is one environment slot, and setting a new one replaces the old. A removal
            // naming a GUID that has since been replaced must not clear its successor, hence the
            // comparison.
            if (!m.m_HasEnvironment || m.m_EnvironmentGuid != g)
                return;
            m.m_HasEnvironment = false;
            // Zeroed coefficients leave no light of the removed environment behind in the array.
            memset(m.m_EnvironmentSH, 0, sizeof(m.m_EnvironmentSH));
            m.MarkAll();
        }
        static void MarkAll(CpuUpdateManager& m) { m.MarkAll(); }
        // Reaches only the objects on the worker lists at this point in the queue; one whose add
        // command runs later keeps its own count. The objects are not marked as changed.
        static void SetAllRemaining(CpuUpdateManager& m, int32_t count)
        {
            for (size_t i = 0; i < m.m_WorkerSystems.Size(); ++i)
                m.m_WorkerSystems[i]->SetRemainingUpdateCount(count);
            for (size_t i = 0; i < m.m_WorkerProbeSets.Size(); ++i)
                m.m_WorkerProbeSets[i]->SetRemainingUpdateCount(count);
        }
        static void SetWorkerProperties(CpuUpdateManager& m, const UpdateManagerWorkerProperties& p)
        {
            // The whole block is replaced, so a sender that wants to change one field must fill in
            // the others too. Everything is marked because the scales enter every solved result.
            m.m_WorkerProperties = p;
            m.MarkAll();
        }
    };

    namespace
    {
        // The internal commands: a GUID or value, and the worker operation they run.
        template<typename Derived>
        class InternalCommand : public Command
        {
        public:
            // Passing the derived type lets the base record the full size, which Copy allocates
            // before CloneInto copy-constructs the command there. A further subclass of a derived
            // command would be cut short by both.
            InternalCommand() : Command(sizeof(Derived)) {}
            Command* CloneInto(void* memory) const override { return new (memory) Derived(static_cast<const Derived&>(*this)); }
        };

        // Carries any operation that needs nothing but a GUID; the function pointer chooses which
        // one, so removals and releases share one command type.
        class GuidCommand : public InternalCommand<GuidCommand>
        {
        public:
            typedef void (*Operation)(CpuUpdateManager&, const Geo::GeoGuid&);
            GuidCommand(Operation operation, const Geo::GeoGuid& guid) : m_Operation(operation), m_Guid(guid) {}
            void Execute(CpuUpdateManager& manager) override { m_Operation(manager, m_Guid); }
        private:
            Operation m_Operation;
            Geo::GeoGuid m_Guid;
        };

        // One integer serves two operations: INT32_MIN means mark everything, and any other value
        // is a remaining-update count. For example, -1 lifts the limit on all objects and 0 stops
        // them.
        class ValueCommand : public InternalCommand<ValueCommand>
        {
        public:
            ValueCommand(int32_t value) : m_Value(value) {}
            void Execute(CpuUpdateManager& manager) override
            {
                if (m_Value == kMarkAll)
                    CpuUpdateManagerCommands::MarkAll(manager);
                else
                    CpuUpdateManagerCommands::SetAllRemaining(manager, m_Value);
            }
            static constexpr int32_t kMarkAll = INT32_MIN;
        private:
            int32_t m_Value;
        };

        class PropertiesCommand : public InternalCommand<PropertiesCommand>
        {
        public:
            explicit PropertiesCommand(const UpdateManagerWorkerProperties& p) : m_Properties(p) {}
            void Execute(CpuUpdateManager& manager) override { CpuUpdateManagerCommands::SetWorkerProperties(manager, m_Properties); }
        private:
            UpdateManagerWorkerProperties m_Properties;
        };

        // Owns the object until the command has run; a command dropped at shut-down releases it.
        template<typename Object>
        class AddCommand : public Command
        {
        public:
            explicit AddCommand(Object* object) : Command(sizeof(AddCommand)), m_Object(object) {}
            ~AddCommand() override
            {
                if (m_Object)
                    m_Object->Release();
            }
            void Execute(CpuUpdateManager& manager) override
            {
                Object* object = m_Object;
                // Cleared before the hand-over, since the worker operation now owns the object and
                // may already have released it as a duplicate. Otherwise the destructor would
                // release it a second time.
                m_Object = nullptr;
                Add(manager, object);
            }
            Command* CloneInto(void*) const override { return nullptr; }   // never copied: built in kit memory
        private:
            // The overloads pick the worker list from the object's static type, so one template
            // serves systems and probe sets.
            static void Add(CpuUpdateManager& m, CpuSystem* s) { CpuUpdateManagerCommands::AddSystem(m, s); }
            static void Add(CpuUpdateManager& m, BaseProbeSet* p) { CpuUpdateManagerCommands::AddProbeSet(m, p); }
            Object* m_Object;
        };

        // Owns the cube, which must come from the aligned allocator because the destructor frees
        // it there, whether or not the command ever ran.
        class EnvironmentCommand : public Command
        {
        public:
            EnvironmentCommand(const Geo::GeoGuid& guid, int32_t resolution, float* cube)
                : Command(sizeof(EnvironmentCommand)), m_Guid(guid), m_Resolution(resolution), m_Cube(cube) {}
            ~EnvironmentCommand() override { GEO_ALIGNED_FREE(m_Cube, "environment copy"); }
            void Execute(CpuUpdateManager& manager) override { CpuUpdateManagerCommands::SetEnvironment(manager, m_Guid, m_Resolution, m_Cube); }
            // A member-wise copy would share the cube pointer and free it twice, so cloning is
            // refused.
            Command* CloneInto(void*) const override { return nullptr; }
        private:
            Geo::GeoGuid m_Guid;
            int32_t m_Resolution;
            float* m_Cube;
        };

        // Binary search for the first object whose GUID is not less than the given one; the list
        // must be sorted. With GUIDs A, C, E, searching for D tests C (low becomes 2), then E
        // (high becomes 2) and returns 2, the place where D belongs. The result equals Size() when
        // every GUID is smaller, so callers check it before indexing.
        template<typename T>
        size_t LowerBound(const Geo::GeoArray<T*>& objects, const Geo::GeoGuid& guid)
        {
            size_t low = 0, high = objects.Size();
            while (low < high)
            {
                const size_t middle = (low + high) / 2;
                if (objects[middle]->GetGuid() < guid)
                    low = middle + 1;
                else
                    high = middle;
            }
            return low;
        }

        template<typename T>
        T* FindIn(const Geo::GeoArray<T*>& objects, const Geo::GeoGuid& guid)
        {
            const size_t i = LowerBound(objects, guid);
            return i < objects.Size() && objects[i]->GetGuid() == guid ? objects[i] : nullptr;
        }

        // Returns false for a GUID already present and also when the array cannot take the
        // element. In both cases the list is unchanged and the caller still owns the object.
        template<typename T>
        bool InsertSorted(Geo::GeoArray<T*>& objects, T* object)
        {
            const size_t i = LowerBound(objects, object->GetGuid());
            if (i < objects.Size() && objects[i]->GetGuid() == object->GetGuid())
                return false;
            return objects.Insert(i, object);
        }

        // Takes the pointer out without releasing it; what becomes of the object is the caller's
        // decision. Null means the GUID was not listed.
        template<typename T>
        T* RemoveFrom(Geo::GeoArray<T*>& objects, const Geo::GeoGuid& guid)
        {
            const size_t i = LowerBound(objects, guid);
            if (i == objects.Size() || objects[i]->GetGuid() != guid)
                return nullptr;
            T* object = objects[i];
            objects.RemoveAt(i);
            return object;
        }

        // Into the sorted list (false for a duplicate GUID), then its add command to the queue; a
        // command that cannot be made takes the object out again.
        template<typename T, typename Enqueue>
        bool AddAndEnqueue(Geo::GeoArray<T*>& objects, T* object, const char* commandName, Enqueue enqueue)
        {
            // Inserting first makes the host list the duplicate check, before any command exists.
            // On every false return the caller keeps the object.
            if (!object || !InsertSorted(objects, object))
                return false;
            AddCommand<T>* command = GEO_NEW(AddCommand<T>, commandName, object);
            if (!command)
            {
                RemoveFrom(objects, object->GetGuid());
                return false;
            }
            // From here the command owns the object and may run at once, so the object must not be
            // touched afterwards. The call comes in as a functor because EnqueueOwned is protected
            // and this is a free function.
            enqueue(command);
            return true;
        }

        // Takes a cone's full opening angle in radians and returns the cosine of half of it, the
        // angle from the axis to the edge. A full angle of 1.5708 gives cos(0.7854), about 0.707.
        float ToRadiansCos(float fullAngle) { return std::cos(0.5f * fullAngle); }
    }

    // --- BaseUpdateManager --------------------------------------------------------------------

    BaseUpdateManager::BaseUpdateManager(const UpdateManagerProperties& properties) : m_Properties(properties)
    {
    }

    BaseUpdateManager::~BaseUpdateManager()
    {
        // The derived manager's destructor has already run here, so no command or pass may still
        // be using these lists.
        DestroyAll();
    }

    void BaseUpdateManager::Release()
    {
        // Ends the object's life; the manager must have been allocated by the kit for this to
        // match.
        GEO_DELETE(this, "UpdateManager");
    }

    void BaseUpdateManager::DestroyAll()
    {
        // The worker and removed lists are disjoint and together own every object whose add
        // command has run. An object still waiting in a command is released by that command
        // instead.
        for (size_t i = 0; i < m_WorkerSystems.Size(); ++i)
            m_WorkerSystems[i]->Release();
        for (size_t i = 0; i < m_WorkerProbeSets.Size(); ++i)
            m_WorkerProbeSets[i]->Release();
        for (size_t i = 0; i < m_RemovedSystems.Size(); ++i)
            m_RemovedSystems[i]->Release();
        for (size_t i = 0; i < m_RemovedProbeSets.Size(); ++i)
            m_RemovedProbeSets[i]->Release();
        m_WorkerSystems.Clear();
        m_WorkerProbeSets.Clear();
        m_RemovedSystems.Clear();
        m_RemovedProbeSets.Clear();
        // The host lists hold plain references to objects owned elsewhere, so they are cleared
        // without any release. With all lists empty, a second call would do nothing.
        m_Systems.Clear();
        m_ProbeSets.Clear();
    }

    // Virtual so that a derived manager can supply its own CpuSystem subclass, for instance one
    // that overrides CommitOutput.
    CpuSystem* BaseUpdateManager::NewSystemObject()
    {
        return GEO_NEW(CpuSystem, "CpuSystem", 0);
    }

    CpuSystem* BaseUpdateManager::CreateSystem(const InputWorkspace* workspace, const void* visibilityData)
    {
        if (!workspace || !visibilityData)
            return nullptr;
        CpuSystem* system = NewSystemObject();
        // A failed allocation skips this block and comes back as null without a report; only bad
        // data is reported.
        if (system && !system->Initialise(workspace, visibilityData))
        {
            Geo::Report(Geo::Severity::Error, "CreateSystem: malformed input workspace or visibility data\n");
            // Goes through the virtual Release rather than a direct delete, as the factory may
            // have made a derived type.
            system->Release();
            return nullptr;
        }
        return system;
    }

    SolutionSpace* BaseUpdateManager::AllocateSolutionSpace(const RadSystemCore* core, IGpuTexture* irradiance, IGpuTexture* directionality, int32_t format)
    {
        return SolutionSpace::Create(core, irradiance, directionality, format);
    }

    BaseProbeSet* BaseUpdateManager::AllocateProbeSet(const RadProbeSetCore* core, const float* positions, float* output)
    {
        return BaseProbeSet::Create(core, positions, output);
    }

    bool BaseUpdateManager::AddSystem(CpuSystem* system)
    {
        return AddAndEnqueue(m_Systems, system, "AddSystemCommand", [this](Command* command) { EnqueueOwned(command); });
    }

    bool BaseUpdateManager::AddProbeSet(BaseProbeSet* probeSet)
    {
        return AddAndEnqueue(m_ProbeSets, probeSet, "AddProbeSetCommand", [this](Command* command) { EnqueueOwned(command); });
    }

    CpuSystem* BaseUpdateManager::FindSystem(const Geo::GeoGuid& guid) const { return FindIn(m_Systems, guid); }
    BaseProbeSet* BaseUpdateManager::FindProbeSet(const Geo::GeoGuid& guid) const { return FindIn(m_ProbeSets, guid); }

    void BaseUpdateManager::EnqueueRemoveSystem(const Geo::GeoGuid& guid)
    {
        // Leaves the host list immediately, so FindSystem stops returning it and its GUID can be
        // added again at once. The system itself lives on until the queued command has moved it to
        // the removed list and that list is emptied.
        RemoveFrom(m_Systems, guid);
        EnqueueOwned(Copy(GuidCommand(&CpuUpdateManagerCommands::RemoveSystem, guid)));
    }

    void BaseUpdateManager::EnqueueRemoveProbeSet(const Geo::GeoGuid& guid)
    {
        RemoveFrom(m_ProbeSets, guid);
        EnqueueOwned(Copy(GuidCommand(&CpuUpdateManagerCommands::RemoveProbeSet, guid)));
    }

    void BaseUpdateManager::EnqueueReleaseSolutionSpaces(const Geo::GeoGuid& system)
    {
        EnqueueOwned(Copy(GuidCommand(&CpuUpdateManagerCommands::ReleaseSolutionSpaces, system)));
    }

    void BaseUpdateManager::EnqueueRemoveLight(const Geo::GeoGuid& guid)
    {
        EnqueueOwned(Copy(GuidCommand(&CpuUpdateManagerCommands::RemoveLight, guid)));
    }

    void BaseUpdateManager::EnqueueUpdateEnvironment(const Geo::GeoGuid& guid, int32_t resolution, const float* cube)
    {
        // The upper bound also bounds the copy: at resolution 256 it takes 6 × 256 × 256 × 16 =
        // 6,291,456 bytes. A rejected cube leaves the current environment in place.
        if (!cube || resolution <= 0 || resolution > 256)
            return;
        const size_t bytes = size_t(6) * size_t(resolution) * size_t(resolution) * 4 * sizeof(float);
        float* copy = static_cast<float*>(GEO_ALIGNED_MALLOC(bytes, 16, "environment copy"));
        if (!copy)
            return;
        memcpy(copy, cube, bytes);
        EnvironmentCommand* command = GEO_NEW(EnvironmentCommand, "EnvironmentCommand", guid, resolution, copy);
        if (!command)
        {
            // The copy has no owner until the command exists, so it is freed here when the command
            // cannot be made.
            GEO_ALIGNED_FREE(copy, "environment copy");
            return;
        }
        EnqueueOwned(command);
    }

    void BaseUpdateManager::EnqueueRemoveEnvironment(const Geo::GeoGuid& guid)
    {
        EnqueueOwned(Copy(GuidCommand(&CpuUpdateManagerCommands::RemoveEnvironment, guid)));
    }

    void BaseUpdateManager::EnqueueMarkAllForUpdate()
    {
        EnqueueOwned(Copy(ValueCommand(ValueCommand::kMarkAll)));
    }

    void BaseUpdateManager::EnqueueSetAllRemainingUpdates(int32_t count)
    {
        // This count is the command's mark-all value; sent on, it would mark the objects instead
        // of setting their counts.
        if (count == ValueCommand::kMarkAll)
            return;
        EnqueueOwned(Copy(ValueCommand(count)));
    }

    void BaseUpdateManager::SetWorkerProperties(const UpdateManagerWorkerProperties& properties)
    {
        EnqueueOwned(Copy(PropertiesCommand(properties)));
    }

    // Moves a command, usually a temporary on the caller's stack, into kit memory so that it can
    // outlive the call. Null when memory runs out or the command refuses to be cloned.
    Command* BaseUpdateManager::Copy(const Command& command)
    {
        void* memory = GEO_ALIGNED_MALLOC(command.GetSize(), 16, "Command");
        Command* copy = memory ? command.CloneInto(memory) : nullptr;
        if (!copy)
            GEO_ALIGNED_FREE(memory, "Command");
        return copy;
    }

    namespace
    {
        // The record gets its own samples and keeps no pointer into the light. A light without
        // samples gets 1.0 throughout, a flat curve.
        void CopyFalloff(float out[kFalloffSampleCount], const float* samples)
        {
            for (int i = 0; i < kFalloffSampleCount; ++i)
                out[i] = samples ? samples[i] : 1.0f;
        }
    }

    // The three overloads flatten their light type into one record. Clearing the record first
    // gives the fields a type lacks, such as a directional light's position and range, a defined
    // zero. The trailer is not used.
    void BaseUpdateManager::UpdateLight(const Geo::GeoGuid& guid, const DirectionalLight& light, const LightTrailer&)
    {
        LightRecord record = {};
        record.guid = guid;
        record.type = kDirectionalLight;
        memcpy(record.direction, light.m_Direction, sizeof(record.direction));
        memcpy(record.colour, light.m_Colour, sizeof(record.colour));
        StoreLight(record);
    }

    void BaseUpdateManager::UpdateLight(const Geo::GeoGuid& guid, const PointLight& light, const LightTrailer&)
    {
        LightRecord record = {};
        record.guid = guid;
        record.type = kPointLight;
        memcpy(record.position, light.m_Position, sizeof(record.position));
        memcpy(record.colour, light.m_Colour, sizeof(record.colour));
        record.range = light.m_Range;
        CopyFalloff(record.falloff, light.m_FalloffSamples);
        StoreLight(record);
    }

    void BaseUpdateManager::UpdateLight(const Geo::GeoGuid& guid, const Spotlight& light, const LightTrailer&)
    {
        LightRecord record = {};
        record.guid = guid;
        record.type = kSpotLight;
        memcpy(record.position, light.m_Position, sizeof(record.position));
        memcpy(record.direction, light.m_Direction, sizeof(record.direction));
        memcpy(record.colour, light.m_Colour, sizeof(record.colour));
        record.range = light.m_Range;
        // Stored as cosines, so the order flips: the wider outer angle has the smaller cosine.
        record.cosOuter = ToRadiansCos(light.m_SpotAngle);
        record.cosInner = ToRadiansCos(light.m_InnerAngle);
        CopyFalloff(record.falloff, light.m_FalloffSamples);
        StoreLight(record);
    }

    // Replaces the record with the same GUID or inserts a new one in order, which keeps GUIDs
    // unique. It changes the worker's lights and marks its objects without a lock, so it must run
    // where commands and passes run.
    void BaseUpdateManager::StoreLight(const LightRecord& light)
    {
        size_t i = 0;
        while (i < m_Lights.Size() && m_Lights[i].guid < light.guid)
            ++i;
        if (i < m_Lights.Size() && m_Lights[i].guid == light.guid)
            m_Lights[i] = light;
        else
            m_Lights.Insert(i, light);
        MarkAll();
    }

    void BaseUpdateManager::WorkerAddSystem(CpuSystem* system)
    {
        // The worker list is checked again for duplicates, and nobody is left to hand a rejected
        // system back to, so it is released here.
        if (!InsertSorted(m_WorkerSystems, system))
            system->Release();
        else
            MarkAll();
    }

    void BaseUpdateManager::WorkerRemoveSystem(const Geo::GeoGuid& guid)
    {
        if (CpuSystem* system = RemoveFrom(m_WorkerSystems, guid))
        {
            // The removed lists are shared with the host thread, which destroys their contents;
            // the lock covers both sides.
            std::lock_guard<std::mutex> lock(m_RemovedMutex);
            // If the list cannot grow, the system is destroyed right here rather than leaked.
            if (!m_RemovedSystems.Push(system))
                system->Release();
            // The other systems are marked as well, because their bounce may have gathered light
            // from the one that left.
            MarkAll();
        }
    }

    // Nothing else needs marking: a new probe set starts out needing a solve, and systems take no
    // light from probes.
    void BaseUpdateManager::WorkerAddProbeSet(BaseProbeSet* probeSet)
    {
        if (!InsertSorted(m_WorkerProbeSets, probeSet))
            probeSet->Release();
    }

    void BaseUpdateManager::WorkerRemoveProbeSet(const Geo::GeoGuid& guid)
    {
        if (BaseProbeSet* probeSet = RemoveFrom(m_WorkerProbeSets, guid))
        {
            std::lock_guard<std::mutex> lock(m_RemovedMutex);
            if (!m_RemovedProbeSets.Push(probeSet))
                probeSet->Release();
        }
    }

    // Only raises the flags; remaining-update counts stay as they are, so an object whose count is
    // 0 still gets no pass.
    void BaseUpdateManager::MarkAll()
    {
        for (size_t i = 0; i < m_WorkerSystems.Size(); ++i)
            m_WorkerSystems[i]->MarkForUpdate();
        for (size_t i = 0; i < m_WorkerProbeSets.Size(); ++i)
            m_WorkerProbeSets[i]->MarkForUpdate();
    }

    CpuSystem* BaseUpdateManager::WorkerFindSystem(const Geo::GeoGuid& guid) const { return FindIn(m_WorkerSystems, guid); }
    BaseProbeSet* BaseUpdateManager::WorkerFindProbeSet(const Geo::GeoGuid& guid) const { return FindIn(m_WorkerProbeSets, guid); }
    // The unnamed pointer is only a tag for overload resolution: SetParameterCommand passes a
    // typed null to choose between systems and probe sets, and its value is never read.
    BaseSystem* BaseUpdateManager::WorkerFindObject(const Geo::GeoGuid& guid, BaseSystem*) const { return FindIn(m_WorkerSystems, guid); }
    BaseProbeSet* BaseUpdateManager::WorkerFindObject(const Geo::GeoGuid& guid, BaseProbeSet*) const { return FindIn(m_WorkerProbeSets, guid); }
}
