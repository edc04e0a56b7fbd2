// Class descriptors: registration by the macros, the parent chain, cast,
// re-registration, deletion, and the registry lookups plug-ins rely on.
#include "platform/cad/rx/AcRxClass.h"
#include "platform/cad/rx/AcRxDictionary.h"
#include "platform/cad/rx/acrxAbort.h"

#include <gtest/gtest.h>

namespace {

// Two branches under AcRxObject: Circle sits below Shape, and Unrelated stands beside them, so
// kind tests have both a real parent chain and a miss to check.
class Shape : public AcRxObject {
    ACRX_DECLARE_MEMBERS(Shape);
};
class Circle : public Shape {
    ACRX_DECLARE_MEMBERS(Circle);
};
class Unrelated : public AcRxObject {
    ACRX_DECLARE_MEMBERS(Unrelated);
};

ACRX_DXF_DEFINE_MEMBERS(Shape, AcRxObject, 0, "SHAPE", "ShapeApp")
ACRX_DXF_DEFINE_MEMBERS(Circle, Shape, AcRxClass::kEraseAllowed, CIRCLEX, CircleApp)
ACRX_CONS_DEFINE_MEMBERS(Unrelated, AcRxObject)

TEST(RxClasses, MacrosRegisterNameParentFlagsFactoryDxfAndAppName) {
    // Registers the class by an explicit call, so that the lookup by name on the next line does
    // not depend on an earlier call of Circle::desc().
    Circle::rxInit();
    AcRxClass* cls = AcRxClass::cast(acrxClassDictionary->at("Circle"));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls, Circle::desc());
    EXPECT_STREQ(cls->name(), "Circle");
    EXPECT_EQ(cls->myParent(), Shape::desc());
    EXPECT_EQ(cls->proxyFlags(), AcRxClass::kEraseAllowed);
    // Quoted and bare macro arguments give the same names.
    EXPECT_STREQ(cls->dxfName(), "CIRCLEX");
    EXPECT_STREQ(cls->appName(), "CircleApp");
    EXPECT_STREQ(Shape::desc()->dxfName(), "SHAPE");
    EXPECT_EQ(cad::rx::findClassByDxfName("CIRCLEX"), cls);

    // The factory hands back an AcRxObject pointer that the caller owns, and isA() still reports
    // the class it was made as.
    AcRxObject* made = cls->create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->isA(), Circle::desc());
    delete made;
}

TEST(RxClasses, IsKindOfAndCastFollowTheParentChain) {
    Circle circle;
    Shape shape;
    EXPECT_TRUE(circle.isKindOf(Circle::desc()));
    EXPECT_TRUE(circle.isKindOf(Shape::desc()));
    EXPECT_TRUE(circle.isKindOf(AcRxObject::desc()));
    EXPECT_FALSE(shape.isKindOf(Circle::desc()));
    EXPECT_FALSE(circle.isKindOf(Unrelated::desc()));
    // A null descriptor is answered with false, so callers may pass the result of a failed lookup.
    EXPECT_FALSE(circle.isKindOf(nullptr));

    EXPECT_EQ(Shape::cast(&circle), &circle);
    EXPECT_EQ(Circle::cast(&shape), nullptr);
    EXPECT_EQ(Unrelated::cast(&circle), nullptr);
    EXPECT_EQ(Circle::cast(nullptr), nullptr);
}

TEST(RxClasses, ParentRegisteredLaterIsResolvedByName) {
    // The parent is named before it exists. The link stays null until acrxBuildClassHierarchy()
    // looks the name up again, so that call has to follow the parent's registration.
    AcRxClass* child = newAcRxClass("LateChild", "LateParent");
    EXPECT_EQ(child->myParent(), nullptr);
    AcRxClass* parent = newAcRxClass("LateParent", "AcRxObject");
    acrxBuildClassHierarchy();
    EXPECT_EQ(child->myParent(), parent);
    EXPECT_TRUE(child->isDerivedFrom(AcRxObject::desc()));
    // The class dictionary is shared by the tests of this process, so the names are taken out
    // again, the child before the parent it points to.
    deleteAcRxClass(child);
    deleteAcRxClass(parent);
}

TEST(RxClasses, ReRegistrationKeepsTheDescriptorAndDeleteRemovesTheName) {
    AcRxClass* first = newAcRxClass("Reloaded", "AcRxObject", 0, nullptr, "RELOADED", "App1");
    deleteAcRxClass(first);
    // The descriptor is read after its deletion, so deleteAcRxClass() must take the class out of
    // the lookups without freeing the object.
    EXPECT_FALSE(first->isRegistered());
    EXPECT_EQ(acrxClassDictionary->at("Reloaded"), nullptr);
    EXPECT_EQ(cad::rx::findClass("Reloaded"), nullptr);
    EXPECT_EQ(cad::rx::findClassByDxfName("RELOADED"), nullptr);

    // The same name gets the same descriptor back, so pointers held from before stay good, while
    // the DXF and application names are replaced.
    AcRxClass* again = newAcRxClass("Reloaded", "AcRxObject", 0, nullptr, "RELOADED2", "App2");
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->isRegistered());
    EXPECT_STREQ(again->appName(), "App2");
    EXPECT_EQ(cad::rx::findClassByDxfName("RELOADED2"), again);
    deleteAcRxClass(again);
    deleteAcRxClass(nullptr);
}

TEST(RxClasses, DescRegistersAClassAgainAfterItWasDeleted) {
    AcRxClass* cls = Unrelated::desc();
    deleteAcRxClass(cls);
    // Asking for the descriptor is enough to register the class again, at the same address.
    EXPECT_EQ(Unrelated::desc(), cls);
    EXPECT_TRUE(cls->isRegistered());
    EXPECT_EQ(acrxClassDictionary->at("Unrelated"), cls);
}

TEST(RxRegistry, SystemRegistryHoldsTheClassDictionaryAndNamedEntries) {
    AcRxDictionary* reg = acrxSysRegistry();
    EXPECT_EQ(reg->at(ACRX_CLASS_DICTIONARY), acrxClassDictionary);

    Shape a;
    Shape b;
    // atPut() returns the entry it displaces: null for a new key, then &a once b takes its place.
    EXPECT_EQ(reg->atPut("TestService", &a), nullptr);
    EXPECT_EQ(reg->atPut("TestService", &b), &a);
    EXPECT_EQ(reg->at("TestService"), &b);
    EXPECT_EQ(reg->at("testservice"), nullptr) << "registry keys are case-sensitive";
    // Both shapes live on the stack, so the registry must not delete them, and the entry has to go
    // before they do.
    EXPECT_EQ(reg->remove("TestService"), &b);
    EXPECT_FALSE(reg->has("TestService"));
    EXPECT_EQ(reg->atPut(nullptr, &a), nullptr);

    AcRxDictionary dict;
    // Put in as b, then a, but the iterator walks them in key order.
    dict.atPut("b", &b);
    dict.atPut("a", &a);
    AcRxDictionaryIterator* it = dict.newIterator();
    ASSERT_FALSE(it->done());
    EXPECT_STREQ(it->key(), "a");
    EXPECT_EQ(it->object(), &a);
    it->next();
    EXPECT_STREQ(it->key(), "b");
    // Stepping past the last entry returns false and leaves the iterator done. The caller deletes
    // the iterator.
    EXPECT_FALSE(it->next());
    EXPECT_TRUE(it->done());
    delete it;
}

TEST(RxAbort, PrintsTheMessageAndAborts) {
    // The second argument is a regular expression, hence the escaped parentheses. The abort
    // happens in a child process, so the test run survives it.
    EXPECT_DEATH(acrx_abort("Failed %s", "AcDbObject::close()"), "Failed AcDbObject::close\\(\\)");
}

} // namespace
