/*
 * Picks, shuffles and edits items of a caller's vector. Unseeded picks draw from the global random
 * source, while seeded ones build a fresh generator per call, so the same seed and list length
 * give the same index. The item pickers go through the index pickers, which reject an empty list
 * before drawing. Both shuffles end in one shared swap loop, and the bag pick reuses the seeded
 * one on a copy.
 */
#pragma once
// Helpers on lists: first and last items, random picks (global or seeded), shuffles, a deterministic
// shuffle-bag pick, and adding or removing without duplicates.

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>
#include <vector>

#include "framework/core/extensions/random_source.h"

namespace TovrinTools::Core::Extensions {

class ListX {
public:
    static constexpr const char* kEmptyListMessage = "Can't get a random item from an empty list !";

    template <class T>
    static const T& FirstItem(const std::vector<T>& _list) {
        // The checked access makes an empty list throw std::out_of_range.
        return _list.at(0);
    }
    template <class T>
    static const T& LastItem(const std::vector<T>& _list) {
        // On an empty list size() - 1 wraps to the largest size_t, which at() rejects with
        // std::out_of_range.
        return _list.at(_list.size() - 1);
    }

    template <class T>
    static int RandomIndex(const std::vector<T>& _list) {
        RequireItems(_list);
        // The upper bound is excluded, so the index stays below size().
        return RandomSource::Range(0, static_cast<int>(_list.size()));
    }
    template <class T>
    static int RandomIndex(const std::vector<T>& _list, int _seed) {
        RequireItems(_list);
        return SeededRandom(_seed).Next(static_cast<int>(_list.size()));
    }
    template <class T>
    static const T& RandomItem(const std::vector<T>& _list) {
        return _list[RandomIndex(_list)];
    }
    template <class T>
    static const T& RandomItem(const std::vector<T>& _list, int _seed) {
        return _list[RandomIndex(_list, _seed)];
    }

    // In place: while n > 1, swap the element at Next(n) with the element at n - 1.
    template <class T>
    static void Shuffle(std::vector<T>& _list) {
        // The seed comes from the clock and not from the global source, so RandomSource::Seed does
        // not make this shuffle repeatable.
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        ShuffleWith(_list, SeededRandom(static_cast<int>(now)));
    }
    template <class T>
    static void Shuffle(std::vector<T>& _list, int _seed) {
        ShuffleWith(_list, SeededRandom(_seed));
    }

    // Seeds k*count to k*count + count - 1 give every element once, in the order of a copy shuffled with k.
    template <class T>
    static T ShuffleRandomItem(const std::vector<T>& _list, int _seed) {
        RequireItems(_list);
        const int count = static_cast<int>(_list.size());
        // Shuffling a copy leaves the caller's order alone, at the cost of copying the whole list
        // for each pick.
        std::vector<T> copy = _list;
        Shuffle(copy, _seed / count);
        // With 4 items and seed 6, the copy is shuffled with 6 / 4 = 1 and the item at 6 - 4 = 2
        // is returned; seed 7 takes index 3 of the same order.
        return copy[_seed - (_seed / count) * count];
    }

    template <class T>
    static void AddIfNotContains(std::vector<T>& _list, const T& _item) {
        if (std::find(_list.begin(), _list.end(), _item) == _list.end())
            _list.push_back(_item);
    }
    template <class T>
    static void AddIfNotContains(std::vector<T>& _list, const std::vector<T>& _items) {
        // Items go in one at a time, so a value repeated within _items is still added once.
        for (const T& item : _items)
            AddIfNotContains(_list, item);
    }
    template <class T>
    static void RemoveIfContains(std::vector<T>& _list, const T& _item) {
        // Erases the first match only; later equal elements stay.
        if (auto it = std::find(_list.begin(), _list.end(), _item); it != _list.end())
            _list.erase(it);
    }
    template <class T>
    static void RemoveIfContains(std::vector<T>& _list, const std::vector<T>& _items) {
        // Each entry of _items removes at most one element, so naming a value twice can remove two
        // copies.
        for (const T& item : _items)
            RemoveIfContains(_list, item);
    }

private:
    template <class T>
    static void RequireItems(const std::vector<T>& _list) {
        if (_list.empty())
            throw std::out_of_range(kEmptyListMessage);
    }
    template <class T>
    static void ShuffleWith(std::vector<T>& _list, SeededRandom random) {
        for (int n = static_cast<int>(_list.size()); n > 1;) {
            // k may equal n - 1, which leaves that element in place; excluding it would make some
            // orders impossible. For three items the draws are Next(3), then Next(2).
            const int k = random.Next(n);
            --n;
            std::swap(_list[k], _list[n]);
        }
    }
};

} // namespace TovrinTools::Core::Extensions
