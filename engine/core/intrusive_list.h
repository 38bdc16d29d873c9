// A doubly linked list threaded through its members' own `next` and `prev`
// pointers, held as a head and a tail. It never owns the members. Adding a
// member already listed, or removing one that is not, changes nothing: a
// second insertion would link the list into a ring.
#pragma once

namespace intrusive_list {

template <class T>
bool contains(const T* head, const T* node) {
    for (const T* o = head; o; o = o->next)
        if (o == node) return true;
    return false;
}

template <class T>
int count(const T* head) {
    int n = 0;
    for (const T* o = head; o; o = o->next) ++n;
    return n;
}

// Links the node at the tail; false when it is null or already listed.
template <class T>
bool push_back(T*& head, T*& tail, T* node) {
    if (!node || contains(head, node)) return false;
    node->prev = tail;
    node->next = nullptr;
    (tail ? tail->next : head) = node;
    tail = node;
    return true;
}

// Unlinks the node; false when it is not listed.
template <class T>
bool remove(T*& head, T*& tail, T* node) {
    if (!node || !contains(head, node)) return false;
    (node->prev ? node->prev->next : head) = node->next;
    (node->next ? node->next->prev : tail) = node->prev;
    node->prev = node->next = nullptr;
    return true;
}

// Cuts every member loose, so that none of them finds links to follow.
template <class T>
void clear(T*& head, T*& tail) {
    for (T* o = head; o;) {
        T* n = o->next;
        o->next = o->prev = nullptr;
        o = n;
    }
    head = tail = nullptr;
}

}  // namespace intrusive_list
